#pragma once
// The one door every vault decryption goes through. A wrong key passes the cipher's
// padding check about once in 256 tries and "decrypts" to garbage, which would then be
// re-encrypted for good; every stored value and seed is a text, so a decryption counts
// only when its result is well-formed UTF-8 without a zero byte.
#include "brumeutils/strings.h"
#include "crypto/crypt_engine.h"

// True for a plain text the vault can have stored: well-formed UTF-8, no zero byte.
bool ksd_isStoredText(const String& plain);

// Decrypts |cipher| with the initialised |engine|. The CryptEngine code, with
// kCryptErrDecrypt also for a result that is no stored text; |plain| is written only on
// success.
CryptResult ksd_decryptStoredText(CryptEngine& engine, const String& cipher, String& plain);
