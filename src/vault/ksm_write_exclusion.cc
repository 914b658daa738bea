#include "vault/ksm_write_exclusion.h"

#include <sqlite3.h>

#include "log/logger.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kLockFailed[] = "Unable to hold the write lock on %s for moving it: %s";
// Reading the schema makes a file that is no database fail here, not half way through.
constexpr char kBegin[] = "BEGIN IMMEDIATE; SELECT count(*) FROM sqlite_master;";
constexpr char kEnd[] = "ROLLBACK;";

constexpr int kChangeCounterOffset = 24;
constexpr int kChangeCounterSize = 4;

String changeCounterThrough(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (db == nullptr ||
      sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr) {
    return String();
  }
  char counter[kChangeCounterSize];
  if (file->pMethods->xRead(file, counter, kChangeCounterSize, kChangeCounterOffset) != SQLITE_OK) {
    return String();
  }
  return String(counter, kChangeCounterSize);
}

}  // namespace

String vaultChangeCounter(const String& path) {
  sqlite3* db = nullptr;
  String counter;
  // Reading the schema opens the file itself.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
          SQLITE_OK) {
    counter = changeCounterThrough(db);
  }
  sqlite3_close_v2(db);
  return counter;
}

VaultWriteExclusion::VaultWriteExclusion(const String& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db_, kWriteExclusionTimeoutMs);
    held_ = sqlite3_exec(db_, kBegin, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (!held_) {
    processLogger().error(kTag, kLockFailed, path.c_str(),
                          db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
  }
}

VaultWriteExclusion::~VaultWriteExclusion() {
  if (held_) sqlite3_exec(db_, kEnd, nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);  // a null connection is a no-op
}

String VaultWriteExclusion::changeCounter() const {
  return held_ ? changeCounterThrough(db_) : String();
}
