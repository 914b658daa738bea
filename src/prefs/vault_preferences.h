#pragma once
// Encrypted preference values in the vault: domain "Mirv", sub-domain = the application
// id, key = scope + "." + key, all as UTF-8. Each operation opens its own vault handle and
// releases it when done, whatever the outcome.
//
// REQUIRES: the caller serialises the operations (the preference store's lock).
#include "brumeutils/strings.h"
#include "vault/ksm_api.h"

namespace prefs {

// The vault domain of every encrypted preference value.
constexpr char kVaultDomain[] = "Mirv";

// False when there is no handle, no such value, or a vault failure; |value| is then left
// as it was.
bool readVaultValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                    NativeString& value);
// A value written while no key bound to this machine exists is still written (under the
// user's default key, which stored files rely on), and the host is told so once per
// process: a WARN line through its logging callback.
// |value| is taken: given back once its UTF-8 form is made, before the vault's work.
bool writeVaultValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                     NativeString value);
bool deleteVaultValue(const NativeString& appID, const NativeString& scope,
                      const NativeString& key);

// Closes the vault connections kept open between operations (at shutdown).
void closeIdleVaultConnections();

// The vault manager's entry points that the operations above call; by default the ksm_*
// functions of src/vault/. Tests put a fake vault in their place to see every call.
struct VaultApi {
  KsmLibRef* (*createLibRef)() = &ksm_createLibRef;
  int (*freeLibRef)(KsmLibRef** ref) = &ksm_freeLibRef;
  KsmResult (*getValueForKey)(KsmLibRef* ref, const char* domain, const char* subDomain,
                              const char* key, char** value, uint32_t* size) = &ksm_getValueForKey;
  KsmResult (*setValueForKey)(KsmLibRef* ref, const char* domain, const char* subDomain,
                              const char* key, const char* value) = &ksm_setValueForKey;
  KsmResult (*deleteRecordForFields)(KsmLibRef* ref, const char* domain, const char* subDomain,
                                     const char* key) = &ksm_deleteRecordForFields;
  bool (*hasMachineBoundKey)() = &ksm_hasMachineBoundKey;
};

// Replaces the entry points (null restores the ksm_* functions). |api| must outlive its
// use. REQUIRES: no vault operation runs meanwhile.
void setVaultApiForTesting(const VaultApi* api);

// For tests only: the next value written without a machine-bound key tells the host again.
void forgetDefaultKeyNoticeForTesting();

}  // namespace prefs
