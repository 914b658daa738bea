#include "vault/ksm_roaming_copy.h"

#include <sqlite3.h>

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"
#include "util/file_utils.h"
#include "vault/ksm_vault_files.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kReadLockFailed[] = "Unable to hold a read lock on %s for copying: %s";
constexpr char kCopyNotPlaced[] = "Unable to put the copy in place at %s, error %d";
// The read transaction: its first read takes SQLite's shared lock, which keeps every
// writer from committing until the transaction ends.
constexpr char kBeginRead[] = "BEGIN; SELECT count(*) FROM sqlite_master;";
constexpr char kEndRead[] = "COMMIT;";
constexpr int kBusyTimeoutMs = 2000;
// The file change counter of the database header.
constexpr size_t kChangeCounterOffset = 24;
constexpr size_t kChangeCounterSize = 4;

// A read-only connection holding a read transaction on a database file for its lifetime.
class SqliteReadLock {
 public:
  explicit SqliteReadLock(const String& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      inTransaction_ = sqlite3_exec(db_, kBeginRead, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!inTransaction_) {
      processLogger().error(kTag, kReadLockFailed, path.c_str(),
                            db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
    }
  }
  ~SqliteReadLock() {
    if (inTransaction_) sqlite3_exec(db_, kEndRead, nullptr, nullptr, nullptr);
    sqlite3_close(db_);  // a null connection is a no-op
  }
  SqliteReadLock(const SqliteReadLock&) = delete;
  SqliteReadLock& operator=(const SqliteReadLock&) = delete;

  bool held() const { return inTransaction_; }

 private:
  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
};

bool readChangeCounter(const String& path, String* counter) {
  String header;
  if (!platform::env().readFile(path, &header, kChangeCounterOffset + kChangeCounterSize)) {
    return false;
  }
  // A file shorter than a header (an empty database) has its whole text as counter.
  *counter = header.size() < kChangeCounterOffset + kChangeCounterSize
                 ? header
                 : header.substr(kChangeCounterOffset, kChangeCounterSize);
  return true;
}

}  // namespace

bool copyVaultFileWhole(const String& source, const String& destination) {
  platform::Env& env = platform::env();
  const String temporary = destination + kCopyInProgressSuffix;
  // 1. No transaction of another process may commit while the bytes are read.
  SqliteReadLock readLock(source);
  if (!readLock.held()) return false;
  // 2. Copy under the temporary name (the copy logs its own failure). Closing the copy's
  // own descriptor of |source| drops this process's POSIX locks on it (a POSIX rule), but
  // only once every byte has been read.
  if (!utilCopySrcFileToDstFile(brume::utf8ToUtf16(source), brume::utf8ToUtf16(temporary))) {
    return false;
  }
  // 3. Owner-only, then under the final name in one step.
  platform::Status status = env.makeOwnerOnly(temporary);
  if (status) status = env.rename(temporary, destination);
  if (!status) {
    processLogger().error(kTag, kCopyNotPlaced, destination.c_str(), status.code());
    env.removeFile(temporary);
    return false;
  }
  return true;
}

bool sameChangeCounter(const String& a, const String& b) {
  String counterA;
  String counterB;
  return readChangeCounter(a, &counterA) && readChangeCounter(b, &counterB) && counterA == counterB;
}
