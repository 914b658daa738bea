#pragma once
// The vault manager's API as the preference store uses it: a handle per operation, and
// three value operations on (domain, subDomain, key). All strings are UTF-8 C strings.
//
// Every operation returns a KsmResult; 0 is success. The handle type is opaque here: the
// vault manager defines it and owns its session.
#include <cstdint>

struct KsmLibRef;

using KsmResult = int32_t;

constexpr KsmResult kKsmSuccess = 0;
constexpr KsmResult kKsmErrFailed = -1;
constexpr KsmResult kKsmErrInvalidArgs = -3;
constexpr KsmResult kKsmErrBufferTooSmall = -4;
constexpr KsmResult kKsmErrNoRecord = -8;
constexpr KsmResult kKsmErrDeleteFailed = -9;
constexpr KsmResult kKsmErrValueDiscarded = -10;

// Opens a handle on the vault database, or returns null when the vault cannot be used.
// The caller owns the handle until ksm_freeLibRef.
KsmLibRef* ksm_createLibRef();

// Closes the connections that freed handles left open for the next handle on the same
// file; later handles open their own again. Called when the extension shuts down.
void ksm_closeIdleSessions();

// Whether new values are encrypted with a key bound to this machine (key2, from the
// machine signature or the user key table). False while the key set has none: values are
// then written under the user's default key alone, made of fixed texts and the user name.
bool ksm_hasMachineBoundKey();

// Closes and frees *ref and sets it to null; 0 on success (also for a null handle), -1
// when the session cannot be closed (the handle then stays alive and *ref unchanged).
int ksm_freeLibRef(KsmLibRef** ref);

// With a null |value| stores the value's length plus 1 in *size and returns 0. Otherwise
// copies the value and its terminator into the buffer *value of *size bytes when it fits;
// else stores the needed size in *size and returns kKsmErrBufferTooSmall.
KsmResult ksm_getValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, char** value, uint32_t* size);

KsmResult ksm_setValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, const char* value);

// A null |key| removes every key of (domain, subDomain); an empty key is rejected.
KsmResult ksm_deleteRecordForFields(KsmLibRef* ref, const char* domain, const char* subDomain,
                                    const char* key);
