// CryptEngine: the derivation of the vault keys from identity texts and the user name.
#include <cstdio>

#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "crypto/key_mixing.h"
#include "crypto/machine_signature.h"
#include "crypto/user_identity.h"
#include "log/logger.h"
#include "util/native_conversions.h"

namespace {

constexpr const char* kLogTag = "CryptEngine";
constexpr const char* kVaultLogTag = "KSM";
constexpr const char* kNoUserName = " Failed in getting user name while generating key";
constexpr const char* kPlainRejected = "While encrypting ...failed to set plain string  error: %s";
constexpr const char* kKeyRejected = "While encrypting ...failed to set key  error: %s";
constexpr const char* kEncryptFailed = "Failed to encrypt data  error: %s";
constexpr const char* kSignatureNotConvertible =
    "Unable to convert request code string to NativeString!";
constexpr const char* kNoDiskSerial = "Failed in key3List generation";

// Vault keys are AES-256 keys: the digest text is folded onto this many bytes.
constexpr size_t kDerivedKeyLength = 32;

// XORs every following block of |length| characters onto the first one and keeps it.
String foldOnto(String text, size_t length) {
  for (size_t block = length; block < text.size(); block += length) {
    for (size_t i = 0; i < length && block + i < text.size(); ++i) text[i] ^= text[block + i];
  }
  if (text.size() > length) text.resize(length);
  return text;
}

}  // namespace

bool CryptEngine::generateUserKey(const NativeString& input, String& outKey) {
  // No key from settings nobody chose; the settings said why when they were read.
  if (!settings_.usable) return false;
  Logger& log = processLogger();
  // 1. The user name.
  NativeString userName;
  if (!getUserName(userName)) {
    log.warn(kVaultLogTag, "%s", kNoUserName);
    return false;
  }
  // 2-3. Mix it with the input, as UTF-8 with adjacent characters swapped.
  String mixed;
  if (!utilConvertNativeToString(interleaveHalves(input, userName), mixed)) return false;
  mixed = swapAdjacentChars(mixed);
  // 4. Encrypt that with the key-derivation text (24 bytes: AES-192).
  AesCbcCipher cipher(settings_.ivCharacter);
  cipher.reset();
  cipher.setPlainText(upToFirstZero(mixed));
  if (cipher.failed()) {
    log.warn(kLogTag, kPlainRejected, cipher.errorText().c_str());
    return false;
  }
  cipher.setKey(swapAdjacentChars(settings_.keyDerivationText));
  if (cipher.failed()) {
    log.warn(kLogTag, kKeyRejected, cipher.errorText().c_str());
    return false;
  }
  const String cipherText = cipher.encrypt();
  if (cipher.failed()) {
    log.warn(kLogTag, kEncryptFailed, cipher.errorText().c_str());
    return false;
  }
  // 5. Hash the hex cipher text.
  String digest;
  if (getHashStringForType(0, cipherText, digest) != kCryptSuccess) return false;
  // 6-7. Fold the 64 digest characters onto 32 bytes (zero bytes included) and swap.
  outKey = swapAdjacentChars(foldOnto(digest, kDerivedKeyLength));
  return true;
}

bool CryptEngine::generateDefaultKey(String& outKey) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", settings_.defaultKeyNumber);
  NativeString text;
  for (const char* c = digits; *c != '\0'; ++c) text.push_back(static_cast<char16_t>(*c));
  return generateUserKey(text, outKey);
}

bool CryptEngine::generateMachineSignatureKey(String& out, bool rawSignature) {
  char buffer[kMachineSignatureBufferSize] = {};
  GenerateMachineSignature(buffer);
  const String signature(buffer, kMachineSignatureLength);
  if (rawSignature) {
    out = signature;
    return true;
  }
  // A key derived from a random signature would make every value written with it
  // unreadable in the next process; without one the vault falls back to its default key.
  if (isRandomMachineSignature(signature)) return false;
  NativeString wideSignature;
  if (!utilConvertStringToNative(signature, wideSignature)) {
    processLogger().warn(kVaultLogTag, "%s", kSignatureNotConvertible);
    return false;
  }
  return generateUserKey(wideSignature, out);
}

bool CryptEngine::generateKey3List(std::vector<String>& list) {
  if (!fillDiskSerialListIfEmpty(/*usbOnly=*/true)) {
    processLogger().warn(kVaultLogTag, "%s", kNoDiskSerial);
    return false;
  }
  bool result = true;
  const std::vector<NativeString> serials = diskSerials();
  for (const NativeString& serial : serials) {
    String key;
    result = generateUserKey(serial, key);
    if (!result) break;
    list.push_back(key);
  }
  return result;
}
