#pragma once
// CryptEngine: the one object through which the vault encrypts and decrypts stored
// values, hashes text, and derives its keys from machine identity and the user name.
//
// Keys are byte strings held with their length in a String: they may contain zero bytes,
// and a zero byte never shortens one. Encrypted value text is the upper-case hex form of
// AES-CBC cipher text with PKCS#7 padding.
//
// Usage: construct (a key may be given), initialise (an empty key makes the engine use
// its default key), then encrypt / decrypt. Every failure is logged (tag "CryptEngine"
// or "KSM") and returned; nothing is thrown. Not thread-safe: the worker holds per-call
// state, so callers serialise all use of one engine.
#include <cstdint>
#include <vector>

#include "brumeutils/strings.h"
#include "crypto/aes_cbc_cipher.h"
#include "crypto/crypt_result.h"
#include "crypto/hash_worker.h"
#include "crypto/vault_crypt_settings.h"

class CryptEngine {
 public:
  // Takes the process's vault cipher settings (vault_crypt_settings.h), read once per
  // process; the engine keeps them for its life.
  explicit CryptEngine(const String& key = String());
  CryptEngine(const CryptEngine&) = delete;
  CryptEngine& operator=(const CryptEngine&) = delete;

  // Enables encryption and takes |key| when it is not empty; with no key at all the
  // default key is derived. False (logged) when no key can be obtained.
  bool initialise(const String& key);

  // |output| = upper-case hex cipher text of |input| read up to its first zero byte:
  // 32 x (n / 16 + 1) digits for n bytes. On failure |output| is left untouched.
  CryptResult encrypt(const String& input, String& output);
  // |output| = the plain bytes of the hex text |input| (read up to its first zero byte).
  // On failure |output| is left untouched.
  CryptResult decrypt(const String& input, String& output);
  // SHA-256 of |input| as 64 upper-case hex digits, whatever |type| says. A failure of
  // the digest leaves the worker's error text in |output|.
  CryptResult getHashStringForType(int type, const String& input, String& output);

  // The vault key derivation: a 32-byte key from |input| mixed with the user name. False
  // (|outKey| untouched) when the settings are unusable: then no vault key is derived at
  // all, by this or by the derivations below, which all end here.
  bool generateUserKey(const NativeString& input, String& outKey);
  // generateUserKey of the default-key number's ten digits.
  bool generateDefaultKey(String& outKey);
  // |out| = the 32-character machine signature when |rawSignature|, else the key derived
  // from it. The key is refused (false) when the machine facts could not be read and the
  // signature is of the random kind.
  bool generateMachineSignatureKey(String& out, bool rawSignature);
  // Appends one derived key per entry of the process-wide disk-serial list, filling the
  // list with USB disks first when it is empty. Stops at the first failed derivation and
  // returns its result (true for an empty list).
  bool generateKey3List(std::vector<String>& list);

 private:
  const VaultCryptSettings settings_;
  int32_t encryptionEnabled_ = 0;
  String key_;
  AesCbcCipher cipher_;
  HashWorker hash_;
  bool initialised_ = false;
};
