#include <mutex>

#include "crypto/user_identity.h"
#include "log/logger.h"
#include "platform/env.h"
#include "vault/db/ksd_decryption.h"
#include "vault/db/ksd_user_table.h"

namespace {

constexpr char kTag[] = "KSM_USER_DATA_HANDLER";
constexpr char16_t kWideVaultTag[] = u"KSM";
constexpr char16_t kNoUserName[] = u"Error occured while getting key from user name %d";
constexpr char kNoUserKey[] =
    "Error creating UserTableDataHandler instance as generateUserKey failed";
constexpr char kCreated[] =
    "Succesfully created instance of User Table Data Handler, User Key generated";
constexpr char kEngineInitFailed[] = "Failed to initialize crypt Engine in user key";
constexpr char kInvalidString[] = "User Data encrypt called with invalid string";
constexpr char kNoEngine[] = "Crypt engine not initialized for encrypting";
constexpr char kCryptFailed[] = "Unable to encrypt user data, Error: %d";
constexpr char kEmptyKey[] = "Generate SQL called with empty key";
constexpr char kKeyTooLong[] = "Key Length longer than allowed for user table for %s";
constexpr char kSkipping[] = "Skipping creating sql string since encryption failed";
// Bound, so that a failure's log line never holds the encrypted seed.
constexpr char kInsertSeed[] = "INSERT OR IGNORE INTO ksm_user (key, value) VALUES (?, ?)";

std::mutex& instanceLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

// Never destroyed: handles may be used until the process ends.
UserTableDataHandler*& instanceSlot() {
  static UserTableDataHandler* handler = nullptr;
  return handler;
}

}  // namespace

UserTableDataHandler* UserTableDataHandler::instance() {
  std::lock_guard<std::mutex> hold(instanceLock());
  // One handler per process.
  if (instanceSlot() != nullptr) return instanceSlot();
  // Without a user name the engine's default key protects the seeds.
  std::unique_ptr<UserTableDataHandler> handler(new UserTableDataHandler());
  handler->engine_ = std::make_unique<CryptEngine>();
  NativeString userName;
  if (!getUserName(userName)) {
    processLogger().error(kWideVaultTag, kNoUserName, platform::errorCodeNotFound());
  } else if (!handler->engine_->generateUserKey(userName, handler->userKey_)) {
    processLogger().error(kTag, "%s", kNoUserKey);
    return nullptr;
  }
  // The engine starts with the user's key.
  processLogger().debug(kTag, "%s", kCreated);
  if (!handler->engine_->initialise(handler->userKey_)) {
    processLogger().error(kTag, "%s", kEngineInitFailed);
    return nullptr;
  }
  instanceSlot() = handler.release();
  return instanceSlot();
}

void UserTableDataHandler::resetForTesting() {
  std::lock_guard<std::mutex> hold(instanceLock());
  delete instanceSlot();
  instanceSlot() = nullptr;
}

bool UserTableDataHandler::decrypt(const String& stored, String& plain) {
  Logger& log = processLogger();
  if (stored.empty()) {
    log.warn(kTag, "%s", kInvalidString);
    return false;
  }
  if (!engine_) {
    log.warn(kTag, "%s", kNoEngine);
    return false;
  }
  std::lock_guard<std::mutex> hold(engineLock_);
  const CryptResult code = ksd_decryptStoredText(*engine_, stored, plain);
  if (code != kCryptSuccess) {
    log.error(kTag, kCryptFailed, static_cast<int>(code));
    return false;
  }
  return true;
}

bool UserTableDataHandler::generateSql(const String& key, const String& value, String& sql,
                                       std::vector<String>& values) {
  Logger& log = processLogger();
  // A key that is empty or too long is refused.
  if (key.empty()) {
    log.warn(kTag, "%s", kEmptyKey);
    return false;
  }
  if (key.size() > kKsdUserKeyMaxLength) {
    log.error(kTag, kKeyTooLong, key.c_str());
    return false;
  }
  // Encrypt the seed under the engine's lock; an empty result writes nothing.
  String encrypted;
  std::unique_lock<std::mutex> hold(engineLock_);
  if (value.empty()) {
    log.warn(kTag, "%s", kInvalidString);
  } else if (!engine_) {
    log.warn(kTag, "%s", kNoEngine);
  } else if (const CryptResult code = engine_->encrypt(value, encrypted); code != kCryptSuccess) {
    log.error(kTag, kCryptFailed, static_cast<int>(code));
    encrypted.clear();
  }
  hold.unlock();
  if (encrypted.empty()) {
    log.error(kTag, "%s", kSkipping);
    return false;
  }
  // An insert that keeps a row already there.
  sql = kInsertSeed;
  values = {key, encrypted};
  return true;
}
