#pragma once
// The order in which the vault's keys are used. New values are encrypted with key2 (the
// machine-signature key); a stored value is tried with key1, key2, then each entry of
// key3List. In log lines key1 is "a1", key2 "a2" and entry i of key3List "u<i>". Each try
// uses the engine kept for its key (ksd_kept_engines.h); the keys are copies taken under
// the key lock. The plain text output is written only on success.
#include "brumeutils/strings.h"
#include "vault/db/ksd_status.h"

// key2, or defaultKey when key2 is empty: kKsdSuccess or kKsdErrFailed.
KsdStatus ksd_tryEncrypting(const String& plain, String& cipher);
// key2 only: kKsdSuccess or kKsdErrCrypt.
KsdStatus ksd_EncryptWithMsig(const String& plain, String& cipher);
// key1, key2, then key3List (extended with newly derived keys when |regenerateUsbKeys|
// and nothing else worked): kKsdSuccess or kKsdErrCrypt.
KsdStatus ksd_tryDecrypting(const String& cipher, String& plain, bool regenerateUsbKeys);
KsdStatus ksd_tryDecryptingWithUSBkeys(const String& cipher, String& plain, bool regenerateUsbKeys);
// key3List from |startIndex| to its end: kKsdSuccess or kKsdErrCrypt.
KsdStatus ksd_tryDecryptingWithUSBkeysRange(const String& cipher, String& plain, size_t startIndex);
