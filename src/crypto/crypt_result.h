#pragma once
// Result codes of the crypt engine's encrypt, decrypt and getHashStringForType.

enum CryptResult : int {
  kCryptSuccess = 0,         // the output holds the result
  kCryptErrNotReady = 1,     // not initialised, or the worker refused the text or the key
  kCryptErrNoKey = 2,        // the engine key is empty
  kCryptErrInvalidArgs = 3,  // the input is empty
  kCryptErrEncrypt = 4,      // encryption (or hashing) failed
  kCryptErrDecrypt = 5,      // decryption failed: wrong key, bad padding or length
  kCryptPassThrough = 6,     // encryption not enabled: output = input
};
