#include "vault/ksm_roaming_copy.h"

#include <sqlite3.h>

#include <memory>

#include "log/logger.h"
#include "platform/env.h"
#include "vault/ksm_vault_files.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kTemporaryNotMade[] = "Unable to make the copy %s afresh, error %d";
constexpr char kBackupFailed[] = "Unable to copy %s with SQLite's backup: %s";
constexpr char kCopyNotPlaced[] = "Unable to put the copy in place at %s, error %d";
// A copy of a file in write-ahead-log mode says so in its header: it is made a file with
// a rollback journal again, so that no log is ever left beside it.
constexpr char kRollbackJournal[] = "PRAGMA journal_mode=DELETE;";
constexpr int kBusyTimeoutMs = 2000;
constexpr int kBackupAttempts = 20;
constexpr int kBackupRetrySleepMs = 100;

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

Connection open(const String& path, int flags) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  Connection connection(db);
  if (result != SQLITE_OK) return Connection(nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return connection;
}

// The temporary file, new and the owner's alone from the call that makes it: a name left
// by an earlier attempt (a file, or a link to anything) is removed, never written through.
bool makeFreshTemporary(const String& temporary) {
  platform::Env& env = platform::env();
  if (somethingAt(temporary)) env.removeFile(temporary);
  std::unique_ptr<platform::WritableFile> file;
  platform::Status status = env.openWritable(temporary, platform::OpenMode::kCreateNew, &file,
                                             platform::Access::kOwnerOnly);
  if (status) status = file->close();
  if (!status) {
    processLogger().error(kTag, kTemporaryNotMade, temporary.c_str(), status.code());
    return false;
  }
  return true;
}

// Every page of |source| into the empty database |temporary|.
bool backUp(const String& source, const String& temporary) {
  Connection from = open(source, SQLITE_OPEN_READONLY);
  Connection to = open(temporary, SQLITE_OPEN_READWRITE);
  if (from == nullptr || to == nullptr) {
    processLogger().error(kTag, kBackupFailed, source.c_str(), "cannot open");
    return false;
  }
  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (backup == nullptr) {
    processLogger().error(kTag, kBackupFailed, source.c_str(), sqlite3_errmsg(to.get()));
    return false;
  }
  int result = SQLITE_OK;
  for (int attempt = 0; attempt < kBackupAttempts; ++attempt) {
    result = sqlite3_backup_step(backup, -1);
    if (result != SQLITE_BUSY && result != SQLITE_LOCKED) break;
    platform::env().sleepMillis(kBackupRetrySleepMs);
  }
  sqlite3_backup_finish(backup);
  if (result != SQLITE_DONE) {
    processLogger().error(kTag, kBackupFailed, source.c_str(), sqlite3_errstr(result));
    return false;
  }
  return true;
}

// The copy opened afresh, so that its own header decides its mode, and set to a rollback
// journal.
bool useRollbackJournal(const String& temporary) {
  Connection copy = open(temporary, SQLITE_OPEN_READWRITE);
  if (copy != nullptr &&
      sqlite3_exec(copy.get(), kRollbackJournal, nullptr, nullptr, nullptr) == SQLITE_OK) {
    return true;
  }
  processLogger().error(kTag, kBackupFailed, temporary.c_str(),
                        copy != nullptr ? sqlite3_errmsg(copy.get()) : "cannot open");
  return false;
}

}  // namespace

bool copyVaultFileWhole(const String& source, const String& destination) {
  platform::Env& env = platform::env();
  const String temporary = destination + kCopyInProgressSuffix;
  // 1. A fresh owner-only file under the temporary name.
  if (!makeFreshTemporary(temporary)) return false;
  // 2. SQLite's backup into it, then its journal mode and its bytes on the device.
  bool copied = backUp(source, temporary) && useRollbackJournal(temporary);
  if (copied) env.syncFile(temporary);
  // 3. Under the final name in one step.
  platform::Status status;
  if (copied) status = env.rename(temporary, destination);
  if (copied && !status) {
    processLogger().error(kTag, kCopyNotPlaced, destination.c_str(), status.code());
    copied = false;
  }
  if (!copied) {
    env.removeFile(temporary);
    env.removeFile(temporary + "-journal");
    return false;
  }
  env.syncDirectory(folderOf(destination));
  return true;
}
