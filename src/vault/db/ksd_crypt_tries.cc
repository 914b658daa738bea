#include "vault/db/ksd_crypt_tries.h"

#include <vector>

#include "crypto/crypt_engine.h"
#include "log/logger.h"
#include "vault/db/ksd_decryption.h"
#include "vault/db/ksd_kept_engines.h"
#include "vault/db/ksd_key_store.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kNoKey2ForEncryption[] = "key generated from MSIG cannot be null ";
constexpr char kTryEncryptInitFailed[] = "Failed to initialize crypt Engine in ksd_tryEncrypting";
constexpr char kTryEncryptFailed[] = "failed to encrypt in ksd_tryEncrypting";
constexpr char kMsigNoPlain[] =
    "inString paramater should not be null, failed in ksd_EncryptWithMsig ";
constexpr char kMsigNoKey[] =
    "key generated from MSIG cannot be null, failed in ksd_EncryptWithMsig ";
constexpr char kMsigInitFailed[] = "Failed to initialize crypt Engine in ksd_EncryptWithMsig";
constexpr char kMsigFailed[] = "failed to encrypt in ksd_EncryptWithMsig";
constexpr char kNoCipher[] = "inEncryptedString passed is empty in ksd_tryDecrypting";
constexpr char kKey1Empty[] = "key1 found empty in ksd_tryDecrypting";
constexpr char kKey1InitFailed[] =
    "Failed to initialize crypt Engine in ksd_tryDecrypting for key1";
constexpr char kKey1Worked[] = "decrypted using a1 in ksd_tryDecrypting";
constexpr char kKey1Failed[] = "Failed to decrypt in ksd_tryDecrypting using Key1";
constexpr char kKey2Empty[] = "key2 found empty in ksd_tryDecrypting";
constexpr char kKey2InitFailed[] =
    "Failed to initialize crypt Engine in ksd_tryDecrypting for key2";
constexpr char kKey2Worked[] = "decrypted using a2 in ksd_tryDecrypting";
constexpr char kKey2Failed[] = "Failed to decrypt in ksd_tryDecrypting using Key2";
constexpr char kRangeInvalid[] =
    "Existing key3List size is %d or startIndex=%d is invalid in ksd_tryDecryptingWithUSBkeys";
constexpr char kUsbInitFailed[] =
    "Failed to initialize crypt Engine in ksd_tryDecrypting for key3List[%d]";
constexpr char kUsbWorked[] = "decrypted using u%d in ksd_tryDecryptingWithUSBkeysRange";
constexpr char kUsbFailed[] = "Failed to decrypt in ksd_tryDecrypting using Key3List[%d]";
constexpr char kRangeFailed[] =
    "Failed in ksd_tryDecryptingWithUSBkeysRange in ksd_tryDecryptingWithUSBkeys";
constexpr char kRegenerationFailed[] =
    "Failed in key3List generation in ksd_tryDecryptingWithUSBkeys";
constexpr char kNewRangeFailed[] =
    "Failed in ksd_tryDecryptingWithUSBkeysRange in ksd_tryDecryptingWithUSBkeys with index=%d";

enum class Try { kDecrypted, kWrongKey, kNoEngine };

// key1 or key2 with the lines its tries log.
struct NamedKey {
  const String* key;
  const char* empty;
  const char* initFailed;
  const char* worked;
  const char* failed;
  bool failureIsError;  // key2's failure is an ERROR, key1's a WARN
};

// One key on one cipher text, with a fresh engine.
Try tryKey(const String& key, const String& cipher, String& plain) {
  KsdKeptEngine engine(key);
  if (!engine.ready()) return Try::kNoEngine;
  return ksd_decryptStoredText(engine.engine(), cipher, plain) == kCryptSuccess ? Try::kDecrypted
                                                                                : Try::kWrongKey;
}

// Encrypts with |key|; false when the engine cannot be set up (*initFailed) or fails.
bool encryptWith(const String& key, const String& plain, String& cipher, bool* initFailed) {
  KsdKeptEngine engine(key);
  *initFailed = !engine.ready();
  return !*initFailed && engine.engine().encrypt(plain, cipher) == kCryptSuccess;
}

}  // namespace

KsdStatus ksd_tryEncrypting(const String& plain, String& cipher) {
  Logger& log = processLogger();
  // Writes encrypt with key 2; without it, with the default key (logged).
  const VaultKeys keys = vaultKeys();
  const String* key = &keys.key2;
  if (key->empty()) {
    log.error(kTag, "%s", kNoKey2ForEncryption);
    key = &keys.defaultKey;
  }
  // Encrypt; a cipher engine that cannot start is told apart from a failed encryption.
  bool initFailed = false;
  if (!encryptWith(*key, plain, cipher, &initFailed)) {
    log.error(kTag, "%s", initFailed ? kTryEncryptInitFailed : kTryEncryptFailed);
    return kKsdErrFailed;
  }
  return kKsdSuccess;
}

KsdStatus ksd_EncryptWithMsig(const String& plain, String& cipher) {
  Logger& log = processLogger();
  // An empty text has no signature.
  if (plain.empty()) {
    log.error(kTag, "%s", kMsigNoPlain);
    return kKsdErrCrypt;
  }
  const String key2 = vaultKeys().key2;
  if (key2.empty()) {
    log.error(kTag, "%s", kMsigNoKey);
    return kKsdErrCrypt;
  }
  // The signature is the text encrypted with key 2.
  bool initFailed = false;
  String result;
  if (!encryptWith(key2, plain, result, &initFailed)) {
    log.error(kTag, "%s", initFailed ? kMsigInitFailed : kMsigFailed);
    return kKsdErrCrypt;
  }
  cipher = result;
  return kKsdSuccess;
}

KsdStatus ksd_tryDecrypting(const String& cipher, String& plain, bool regenerateUsbKeys) {
  Logger& log = processLogger();
  // Nothing to decrypt.
  if (cipher.empty()) {
    log.warn(kTag, "%s", kNoCipher);
    return kKsdErrCrypt;
  }
  const VaultKeys keys = vaultKeys();
  // Key 1, then key 2; an empty key is skipped, a wrong one lets the next try.
  const NamedKey named[] = {
      {&keys.key1, kKey1Empty, kKey1InitFailed, kKey1Worked, kKey1Failed, false},
      {&keys.key2, kKey2Empty, kKey2InitFailed, kKey2Worked, kKey2Failed, true},
  };
  for (const NamedKey& key : named) {
    if (key.key->empty()) {
      log.warn(kTag, "%s", key.empty);
      continue;
    }
    switch (tryKey(*key.key, cipher, plain)) {
      case Try::kNoEngine:
        log.error(kTag, "%s", key.initFailed);
        return kKsdErrCrypt;
      case Try::kDecrypted:
        log.trace(kTag, "%s", key.worked);
        return kKsdSuccess;
      case Try::kWrongKey:
        if (key.failureIsError) {
          log.error(kTag, "%s", key.failed);
        } else {
          log.warn(kTag, "%s", key.failed);
        }
        break;
    }
  }
  // Last, the keys of the removable disks.
  return ksd_tryDecryptingWithUSBkeys(cipher, plain, regenerateUsbKeys);
}

KsdStatus ksd_tryDecryptingWithUSBkeysRange(const String& cipher, String& plain,
                                            size_t startIndex) {
  Logger& log = processLogger();
  // A copy: an append on another thread cannot move entries under this loop.
  const std::vector<String> list = vaultKeys().key3List;
  // A start past the list's end tries nothing.
  if (list.empty() || startIndex >= list.size()) {
    log.warn(kTag, kRangeInvalid, static_cast<int>(list.size()), static_cast<int>(startIndex));
    return kKsdErrCrypt;
  }
  // Each disk key from the start on; the first that decrypts wins.
  for (size_t i = startIndex; i < list.size(); ++i) {
    switch (tryKey(list[i], cipher, plain)) {
      case Try::kNoEngine:
        log.error(kTag, kUsbInitFailed, static_cast<int>(i));
        return kKsdErrCrypt;
      case Try::kDecrypted:
        log.trace(kTag, kUsbWorked, static_cast<int>(i));
        return kKsdSuccess;
      case Try::kWrongKey:
        log.error(kTag, kUsbFailed, static_cast<int>(i));
        break;
    }
  }
  // No disk key decrypts it.
  return kKsdErrCrypt;
}

KsdStatus ksd_tryDecryptingWithUSBkeys(const String& cipher, String& plain,
                                       bool regenerateUsbKeys) {
  Logger& log = processLogger();
  // The disk keys already known first.
  KsdStatus result = ksd_tryDecryptingWithUSBkeysRange(cipher, plain, 0);
  if (result == kKsdSuccess) return kKsdSuccess;
  // None of them: make the list again only when the caller asks for it.
  log.error(kTag, "%s", kRangeFailed);
  if (!regenerateUsbKeys) return result;
  // Outside the key lock: it may query the disks.
  std::vector<String> fresh;
  CryptEngine engine;
  if (!engine.generateKey3List(fresh)) {
    log.error(kTag, "%s", kRegenerationFailed);
    return kKsdErrCrypt;
  }
  // Only keys that were not there are tried.
  const size_t before = appendToKey3List(fresh);
  if (vaultKeys().key3List.size() == before) return result;
  result = ksd_tryDecryptingWithUSBkeysRange(cipher, plain, before);
  if (result != kKsdSuccess) log.error(kTag, kNewRangeFailed, static_cast<int>(before));
  return result;
}
