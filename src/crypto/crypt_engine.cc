// CryptEngine: initialisation, encryption, decryption and hashing. The key derivations
// are in crypt_engine_keys.cc.
#include "crypto/crypt_engine.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "crypto/key_mixing.h"
#include "log/logger.h"

namespace {

constexpr const char* kLogTag = "CryptEngine";
constexpr const char16_t* kWideLogTag = u"CryptEngine";

constexpr const char* kEncryptInvalidArgs = "invalid arguments to cryptEngine encrypt";
constexpr const char* kDecryptInvalidArgs = "invalid arguments to cryptEngine decrypt";
constexpr const char* kNotInitialised = "CryptEngine is not initialized...";
constexpr const char* kEncryptNoKey = "key should be set before proceeding for encryption...";
constexpr const char* kDecryptNoKey = "key should be set before proceeding for decryption...";
// The texts that end in "error: %s" are formats themselves and take the worker's error text. The
// others have no conversion and are passed as the argument of a plain "%s".
constexpr const char* kEncryptPlainRejected =
    "While encrypting ...failed to set plain string  error: %s";
constexpr const char* kEncryptKeyRejected = "While encrypting ...failed to set key  error: %s";
constexpr const char* kEncryptFailed = "Failed to encrypt data  error: %s";
constexpr const char* kDecryptCipherRejected =
    "While decrypting ...failed to set encrypt key  error: %s";
constexpr const char* kDecryptKeyRejected = "While decrypting ...failed to set key  error: %s";
constexpr const char* kDecryptFailed = "Failed in error: %s";
constexpr const char* kHashInvalidArgs = "Invalid arguments to getHashStringForType";
constexpr const char* kHashPlainRejected = "While hashing ...failed to set plain string  error: %s";
constexpr const char* kHashFailed = "Failed to hash data  error: %s";
constexpr const char16_t* kKeyGenerationFailed = u"Failed in key generation";

}  // namespace

// The IV character is read from settings_, so settings_ must be declared before cipher_. A key
// given here does not set initialised_; initialise() must still be called.
CryptEngine::CryptEngine(const String& key)
    : settings_(vaultCryptSettings()), key_(key), cipher_(settings_.ivCharacter) {}

bool CryptEngine::initialise(const String& key) {
  encryptionEnabled_ = 1;
  // An empty argument keeps the key from the constructor or an earlier call. A default key is
  // generated only when there is still none.
  if (!key.empty()) key_ = key;
  if (key_.empty() && !generateDefaultKey(key_)) {
    processLogger().warn(kWideLogTag, kKeyGenerationFailed);
    return false;
  }
  initialised_ = true;
  return true;
}

// The output is written only on success or pass-through; an error return leaves it as it was. The
// argument, readiness and key tests come before the pass-through, so they apply even when
// encryption is off.
CryptResult CryptEngine::encrypt(const String& input, String& output) {
  Logger& log = processLogger();
  if (input.empty()) {
    log.warn(kLogTag, "%s", kEncryptInvalidArgs);
    return kCryptErrInvalidArgs;
  }
  if (!initialised_) {
    log.warn(kLogTag, "%s", kNotInitialised);
    return kCryptErrNotReady;
  }
  if (key_.empty()) {
    log.warn(kLogTag, "%s", kEncryptNoKey);
    return kCryptErrNoKey;
  }
  if (encryptionEnabled_ != 1) {
    output = input;
    return kCryptPassThrough;
  }
  cipher_.reset();
  cipher_.setPlainText(upToFirstZero(input));
  if (cipher_.failed()) {
    log.warn(kLogTag, kEncryptPlainRejected, cipher_.errorText().c_str());
    return kCryptErrNotReady;
  }
  cipher_.setKey(key_);
  if (cipher_.failed()) {
    log.warn(kLogTag, kEncryptKeyRejected, cipher_.errorText().c_str());
    return kCryptErrNotReady;
  }
  // On failure this string holds the error text, not cipher text, so failed() must be asked before
  // it reaches the output.
  String cipherText = cipher_.encrypt();
  if (cipher_.failed()) {
    log.warn(kLogTag, kEncryptFailed, cipher_.errorText().c_str());
    return kCryptErrEncrypt;
  }
  cipher_.reset();  // its copy of the texts given back
  output = std::move(cipherText);
  return kCryptSuccess;
}

CryptResult CryptEngine::decrypt(const String& input, String& output) {
  Logger& log = processLogger();
  if (input.empty()) {
    log.warn(kLogTag, "%s", kDecryptInvalidArgs);
    return kCryptErrInvalidArgs;
  }
  if (!initialised_) {
    log.warn(kLogTag, "%s", kNotInitialised);
    return kCryptErrNotReady;
  }
  if (key_.empty()) {
    log.warn(kLogTag, "%s", kDecryptNoKey);
    return kCryptErrNoKey;
  }
  if (encryptionEnabled_ != 1) {
    output = input;
    return kCryptPassThrough;
  }
  cipher_.reset();
  // These must follow reset(), which restores hex output and raw input. Decryption needs the
  // opposite pair, because encrypt() above leaves the defaults and so produces hex.
  cipher_.setOutputIsRaw(1);
  cipher_.setInputIsRaw(0);
  // Read where it lies, up to its first zero byte: a value's text may be many megabytes.
  const std::string_view text(input.data(), std::min(input.find('\0'), input.size()));
  // find() gives the largest size_t when there is no zero byte, so the minimum is then the whole
  // length. A zero byte after two characters leaves a view of those two, and one at the start
  // leaves an empty view, which is refused. The view points into the caller's input, which stays
  // alive through decrypt() below.
  cipher_.setCipherTextView(text);
  if (cipher_.failed()) {
    log.warn(kLogTag, kDecryptCipherRejected, cipher_.errorText().c_str());
    return kCryptErrNotReady;
  }
  cipher_.setKey(key_);
  if (cipher_.failed()) {
    log.warn(kLogTag, kDecryptKeyRejected, cipher_.errorText().c_str());
    return kCryptErrNotReady;
  }
  String plainText = cipher_.decrypt();
  if (cipher_.failed()) {
    log.warn(kLogTag, kDecryptFailed, cipher_.errorText().c_str());
    return kCryptErrDecrypt;
  }
  cipher_.reset();
  // Assigned only after the worker has finished with the view, so input and output may be the same
  // string.
  output = std::move(plainText);
  return kCryptSuccess;
}

// Works without initialise() or a key: neither is tested, and only the separate hash_ worker is
// used, so the cipher's state is not touched.
CryptResult CryptEngine::getHashStringForType(int /*type: always SHA-256*/, const String& input,
                                              String& output) {
  Logger& log = processLogger();
  if (input.empty()) log.warn(kLogTag, "%s", kHashInvalidArgs);
  hash_.reset();
  hash_.setPlainText(input);
  if (hash_.failed()) {
    log.warn(kLogTag, kHashPlainRejected, hash_.errorText().c_str());
    return kCryptErrNotReady;
  }
  String digest = hash_.digest();
  if (hash_.failed()) {
    log.warn(kLogTag, kHashFailed, hash_.errorText().c_str());
    // Unlike encrypt() and decrypt(), this error path writes to the output, so a filled output is
    // no sign of success and the caller must go by the returned code.
    output = hash_.errorText();
    return kCryptErrEncrypt;
  }
  output = digest;
  return kCryptSuccess;
}
