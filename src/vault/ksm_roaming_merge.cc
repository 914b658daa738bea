#include "vault/ksm_roaming_merge.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "log/logger.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kMergeFailed[] = "Unable to merge the records of %s into %s: %s";
constexpr char kMerged[] = "Merged the records of %s into the ksm.db already at %s";
constexpr char kAttach[] = "ATTACH DATABASE ? AS moving";
// Deferred: an immediate one would take the write lock of the attached source as well,
// which the move itself holds; the first insert takes the destination's.
constexpr char kBegin[] = "BEGIN";
constexpr char kCommit[] = "COMMIT";
constexpr char kRollback[] = "ROLLBACK";
constexpr char kTableCount[] = "SELECT count(*) FROM %s.sqlite_master WHERE type='table'%s";
constexpr char kColumns[] = "(domain, subDomain, key, value)";
constexpr char kTableMissing[] = "a table of the local file is missing there";
constexpr int kBusyTimeoutMs = 5000;

// The tables in the order they are carried over: current first, so that the legacy rows
// written after it are the ones left in the legacy table.
constexpr const char* kTables[] = {"ksm_data_v2", "ksm_data"};

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// The one number a query gives; -1 when it fails.
int64_t countOf(sqlite3* db, const String& sql) {
  sqlite3_stmt* statement = nullptr;
  int64_t count = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    count = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return count;
}

int64_t tables(sqlite3* db, const char* schema, const String& nameCondition = String()) {
  char sql[256];
  std::snprintf(sql, sizeof sql, kTableCount, schema, nameCondition.c_str());
  return countOf(db, sql);
}

bool run(sqlite3* db, const String& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool attach(sqlite3* db, const String& source) {
  sqlite3_stmt* statement = nullptr;
  bool attached =
      sqlite3_prepare_v2(db, kAttach, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(statement, 1, source.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_finalize(statement);
  return attached;
}

// Inside the transaction: each table of the source into the same table of the
// destination. Null, or why the first that cannot be failed.
const char* carryTables(sqlite3* db) {
  for (const char* table : kTables) {
    const String named = String(" AND name='") + table + "'";
    const int64_t inSource = tables(db, "moving", named);
    if (inSource == 0) continue;
    const int64_t inDestination = tables(db, "main", named);
    if (inSource < 0 || inDestination < 0) return sqlite3_errmsg(db);
    if (inDestination == 0) return kTableMissing;
    if (!run(db, String("INSERT OR REPLACE INTO main.") + table + " " + kColumns +
                     " SELECT domain, subDomain, key, value FROM moving." + table)) {
      return sqlite3_errmsg(db);
    }
  }
  return nullptr;
}

}  // namespace

VaultMerge mergeVaultFileInto(const String& source, const String& destination) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(destination.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  auto failed = [&](const char* why) {
    processLogger().error(kTag, kMergeFailed, source.c_str(), destination.c_str(),
                          why != nullptr ? why : sqlite3_errmsg(db.get()));
    return VaultMerge::kFailed;
  };
  if (opened != SQLITE_OK) return failed(raw != nullptr ? nullptr : "out of memory");
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // 1. An empty file holds nothing to keep.
  const int64_t there = tables(db.get(), "main");
  if (there < 0) return failed(nullptr);
  if (there == 0) return VaultMerge::kNothingThere;
  // 2. Both files in one connection, and the records carried in one transaction.
  if (!attach(db.get(), source)) return failed(nullptr);
  if (!run(db.get(), kBegin)) return failed(nullptr);
  if (const char* why = carryTables(db.get())) {
    const VaultMerge result = failed(why);
    run(db.get(), kRollback);
    return result;
  }
  if (!run(db.get(), kCommit)) {
    const VaultMerge result = failed(nullptr);
    run(db.get(), kRollback);
    return result;
  }
  processLogger().info(kTag, kMerged, source.c_str(), destination.c_str());
  return VaultMerge::kMerged;
}
