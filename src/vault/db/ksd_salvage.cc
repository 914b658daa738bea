#include "vault/db/ksd_salvage.h"

#include <sqlite3.h>

#include <memory>
#include <string>

#include "log/logger.h"
#include "platform/env.h"
#include "vault/db/ksd_file_safety.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_schema_sql.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kDamagedSuffix[] = ".damaged";
constexpr char kForeignSuffix[] = ".foreign";
// The fresh file is built beside the vault under a name of its own (not the vault's name
// with a suffix, which SQLite would take for one of its own files).
constexpr char kTemporaryName[] = "ksm.salvage";
constexpr char kJournalSuffix[] = "-journal";
// Far more kept copies than a vault ever meets; beyond, the file is left as it is.
constexpr int kMostCopies = 1000;
constexpr size_t kCopyChunkBytes = 64 * 1024;

constexpr char kCarriedDamaged[] =
    "ksm.db at %s is damaged: %d readable records carried into a new file, the damaged file "
    "kept as %s";
constexpr char kCarriedForeign[] =
    "ksm.db at %s keeps this user out: %d readable records carried into a new file, the old "
    "file moved aside as %s";
constexpr char kNotReplaced[] =
    "Could not put a new ksm.db with the readable records in place of %s (%s); it is left as "
    "it is";

struct Table {
  const char* name;
  const char* create;
  const char* scan;
  const char* insert;
  int columns;
  bool records;  // holds values (counted in the log line)
};

const Table kTables[] = {
    {"ksm_data", kKsdCreateLegacyTable,
     "SELECT domain, subDomain, key, value FROM ksm_data NOT INDEXED",
     "INSERT OR IGNORE INTO ksm_data (domain, subDomain, key, value) VALUES (?, ?, ?, ?)", 4, true},
    {"ksm_data_v2", kKsdCreateCurrentTable,
     "SELECT domain, subDomain, key, value FROM ksm_data_v2 NOT INDEXED",
     "INSERT OR IGNORE INTO ksm_data_v2 (domain, subDomain, key, value) VALUES (?, ?, ?, ?)", 4,
     true},
    {"ksm_meta", kKsdCreateMetaTable, "SELECT key, value FROM ksm_meta NOT INDEXED",
     "INSERT OR IGNORE INTO ksm_meta (key, value) VALUES (?, ?)", 2, false},
    {"ksm_user", kKsdCreateUserTable, "SELECT key, value FROM ksm_user NOT INDEXED",
     "INSERT OR IGNORE INTO ksm_user (key, value) VALUES (?, ?)", 2, false},
};

// A statement finalised on every path.
class Statement {
 public:
  Statement(sqlite3* connection, const char* sql) {
    if (connection != nullptr) result_ = sqlite3_prepare_v2(connection, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool prepared() const { return result_ == SQLITE_OK && stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int result_ = SQLITE_ERROR;
};

// The fresh file's connection, closed on every path.
class Connection {
 public:
  explicit Connection(const String& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
  }
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* get() const { return db_; }
  bool exec(const char* sql) {
    return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool close() {
    if (db_ == nullptr) return true;
    const bool closed = sqlite3_close(db_) == SQLITE_OK;
    if (!closed) sqlite3_close_v2(db_);
    db_ = nullptr;
    return closed;
  }

 private:
  sqlite3* db_ = nullptr;
};

String keptName(const String& path, KsdKeepAs keep, int number) {
  String name = path + (keep == KsdKeepAs::kDamaged ? kDamagedSuffix : kForeignSuffix);
  if (number > 1) name += "-" + std::to_string(number);
  return name;
}

bool missing(const String& path) {
  return platform::env().pathInfo(path).type == platform::PathType::kMissing;
}

// Copies |from| into the new file |to|, made owner-only in the call that creates it.
platform::Status copyOwnerOnly(const String& from, const String& to) {
  platform::Env& env = platform::env();
  std::unique_ptr<platform::RandomAccessFile> source;
  platform::Status status = env.openRandomAccess(from, &source);
  if (!status) return status;
  std::unique_ptr<platform::WritableFile> copy;
  status =
      env.openWritable(to, platform::OpenMode::kCreateNew, &copy, platform::Access::kOwnerOnly);
  if (!status) return status;
  std::string chunk;
  for (uint64_t offset = 0;; offset += chunk.size()) {
    chunk.clear();
    status = source->read(offset, kCopyChunkBytes, &chunk);
    if (status && !chunk.empty()) status = copy->append(chunk);
    if (!status || chunk.empty()) break;
  }
  if (status) status = copy->sync();
  const platform::Status closed = copy->close();
  if (status) status = closed;
  if (!status) env.removeFile(to);
  return status;
}

// A name of |keep| beside |path| that neither a file nor its journal takes: the first free
// one, or "" when all are taken.
String freeName(const String& path, KsdKeepAs keep, int* number) {
  for (; *number <= kMostCopies; ++*number) {
    const String name = keptName(path, keep, *number);
    if (missing(name) && missing(name + kJournalSuffix)) return name;
  }
  return String();
}

// Moves the file at |path| (its journal with it) to the first free name of |keep|.
bool moveAside(const String& path, KsdKeepAs keep, String* aside) {
  platform::Env& env = platform::env();
  int number = 1;
  const String name = freeName(path, keep, &number);
  if (name.empty() || !env.rename(path, name)) return false;
  if (!missing(path + kJournalSuffix)) env.rename(path + kJournalSuffix, name + kJournalSuffix);
  *aside = name;
  return true;
}

// Copies the file at |path| to the first free name of |keep|.
bool copyAside(const String& path, KsdKeepAs keep, String* aside) {
  for (int number = 1; number <= kMostCopies; ++number) {
    const String name = freeName(path, keep, &number);
    if (name.empty()) return false;
    const platform::Status copied = copyOwnerOnly(path, name);
    if (copied) {
      *aside = name;
      return true;
    }
    if (copied.kind() != platform::ErrorKind::kAlreadyExists) return false;
  }
  return false;
}

// Builds the fresh vault at |temporary| (an empty file) from what |source| still reads.
// The number of records carried, or -1 when the fresh file could not be made.
int buildFreshFile(sqlite3* source, const String& temporary) {
  Connection fresh(temporary);
  if (fresh.get() == nullptr || !fresh.exec("PRAGMA synchronous=FULL") ||
      !fresh.exec("BEGIN IMMEDIATE")) {
    return -1;
  }
  int records = 0;
  bool current = false, meta = false;
  for (const Table& table : kTables) {
    Statement scan(source, table.scan);
    if (!scan.prepared()) continue;  // the old file has no such table
    if (!fresh.exec(table.create)) return -1;
    Statement insert(fresh.get(), table.insert);
    if (!insert.prepared()) return -1;
    // Row by row until the scan meets a page it cannot read.
    while (sqlite3_step(scan.get()) == SQLITE_ROW) {
      for (int i = 0; i < table.columns; ++i) {
        sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(scan.get(), i));
      }
      if (sqlite3_step(insert.get()) != SQLITE_DONE) return -1;
      if (table.records) records += sqlite3_changes(fresh.get());
      sqlite3_reset(insert.get());
    }
    current = current || table.create == kKsdCreateCurrentTable;
    meta = meta || table.create == kKsdCreateMetaTable;
  }
  // The triggers after the rows, so that each table keeps exactly what the old one had.
  if (current && (!fresh.exec(kKsdCreateMirrorTrigger) || !fresh.exec(kKsdCreateDeleteTrigger))) {
    return -1;
  }
  if (meta) {
    for (const char* row : {kKsdSchemaVersionRow, kKsdCompatibilityVersionRow}) {
      const String sql = String(kKsdInsertOrIgnore) + row + kKsdSchemaVersion + kKsdRowEnd;
      if (!fresh.exec(sql.c_str())) return -1;
    }
  }
  if (!fresh.exec("COMMIT") || !fresh.close()) return -1;
  return records;
}

void closeConnection(KsdSession& session) {
  if (session.connection == nullptr) return;
  ksd_finalizeStatements(session);
  if (sqlite3_close(session.connection) != SQLITE_OK) sqlite3_close_v2(session.connection);
  session.connection = nullptr;
  session.inOuterTransaction = false;
}

KsdStatus notReplaced(const String& path, const char* why) {
  processLogger().warn(kTag, kNotReplaced, path.c_str(), why);
  return kKsdErrFailed;
}

}  // namespace

bool ksd_moveFileAside(const KsdSession& session, const String& path, KsdKeepAs keep,
                       String* aside) {
  if (missing(path)) return true;
  if (!ksd_pathNamesSessionFile(session, path)) return false;
  ksd_closeIdleConnections(path);
  return moveAside(path, keep, aside);
}

KsdStatus ksd_replaceWithReadableRecords(KsdSession& session, const String& path, KsdKeepAs keep) {
  platform::Env& env = platform::env();
  const size_t slash = path.find_last_of("/\\");
  const String folder = slash == String::npos ? String() : path.substr(0, slash);
  const String temporary =
      slash == String::npos ? String(kTemporaryName) : folder + path[slash] + kTemporaryName;
  // A file of an earlier attempt is ours, and never reused.
  env.removeFile(temporary);
  std::unique_ptr<platform::WritableFile> made;
  platform::Status status = env.openWritable(temporary, platform::OpenMode::kCreateNew, &made,
                                             platform::Access::kOwnerOnly);
  if (status) status = made->close();
  made.reset();
  if (!status) {
    closeConnection(session);
    return notReplaced(path, "no new file");
  }
  const int records = buildFreshFile(session.connection, temporary);
  closeConnection(session);
  ksd_closeIdleConnections(path);
  if (records < 0) {
    env.removeFile(temporary);
    return notReplaced(path, "the new file could not be built");
  }
  // Never a file that another process has put at the path meanwhile.
  if (!ksd_pathNamesSessionFile(session, path)) {
    env.removeFile(temporary);
    return notReplaced(path, "another file is there now");
  }
  String aside;
  const bool kept =
      keep == KsdKeepAs::kDamaged ? copyAside(path, keep, &aside) : moveAside(path, keep, &aside);
  if (!kept) {
    env.removeFile(temporary);
    return notReplaced(path, "it cannot be kept aside");
  }
  // The damaged file's journal was played back when it was opened; left beside the new
  // file it would be played into that one.
  if (keep == KsdKeepAs::kDamaged) env.removeFile(path + kJournalSuffix);
  if (!env.rename(temporary, path)) {
    if (keep == KsdKeepAs::kForeign) env.rename(aside, path);
    env.removeFile(temporary);
    return notReplaced(path, "the new file cannot take its place");
  }
  if (!folder.empty()) env.syncDirectory(folder);
  processLogger().info(kTag, keep == KsdKeepAs::kDamaged ? kCarriedDamaged : kCarriedForeign,
                       path.c_str(), records, aside.c_str());
  return kKsdSuccess;
}
