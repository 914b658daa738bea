#pragma once
// Encrypted preference values in the vault: domain "Mirv", sub-domain = the application
// id, key = scope + "." + key, all as UTF-8. Each operation opens its own vault handle and
// releases it when done, whatever the outcome.
//
// REQUIRES: the caller serialises the operations (the preference store's lock).
#include "brumeutils/strings.h"

namespace prefs {

// False when there is no handle, no such value, or a vault failure; |value| is then left
// as it was.
bool readVaultValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                    NativeString& value);
bool writeVaultValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                     const NativeString& value);
bool deleteVaultValue(const NativeString& appID, const NativeString& scope,
                      const NativeString& key);

}  // namespace prefs
