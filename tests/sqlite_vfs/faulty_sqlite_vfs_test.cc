/*
 * Drives real SQLite connections over a fault-injecting VFS and checks that each injected fault
 * comes back as the expected SQLite result code. The fixture makes that VFS the default before a
 * test body runs, so connections opened without naming a VFS pass through it. A test usually makes
 * a database, arms a rule for one operation and often one file name, runs SQL, and then compares
 * result codes with the VFS's own counts. Rules are armed after the setup they must not disturb.
 */
#include "support/faulty_sqlite_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"
#include "support/sandbox.h"
#include "support/table_rows.h"

namespace testsupport {
namespace {

using Op = FaultySqliteVfs::Op;

const char kDbName[] = "ksm.db";
const char kJournalName[] = "ksm.db-journal";
const char kCreateTable[] = "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2);";
const char kSelect[] = "SELECT count(*) FROM t";
const char kInsert[] = "INSERT INTO t VALUES (3)";

// One connection, closed at the end of its scope.
class Connection {
 public:
  Connection() = default;
  // sqlite3_open_v2 usually leaves a handle behind even when it fails, so this close is also
  // needed after a refused open; on a null handle it does nothing.
  ~Connection() { sqlite3_close_v2(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // sqlite3_open_v2 read-write and create, with the default VFS, as the vault opens.
  int open(const std::string& path) {
    // The null VFS name picks whatever VFS is the default at this moment, which is how the
    // fixture's VFS comes into play. Open a Connection once only: db_ is overwritten, not closed
    // first.
    return sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  int exec(const std::string& sql) {
    // Gives the primary code only, since extended result codes are not switched on for the
    // connection; extendedCode() has the detail.
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // The text of the first column of the last row, "" when there is none.
  std::string queryText(const std::string& sql) {
    std::string text;
    // SQLite calls this once per row, so a later row overwrites an earlier one. A NULL column
    // becomes "", and returning anything but 0 would abort the query.
    auto keep = [](void* out, int, char** values, char**) {
      *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
      return 0;
    };
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), keep, &text, nullptr), SQLITE_OK) << sql;
    return text;
  }
  int extendedCode() const { return sqlite3_extended_errcode(db_); }
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class FaultySqliteVfsTest : public SandboxTest {
 protected:
  // The old default has to be looked up before emplace() installs the new one, or the restoring
  // test would compare against the wrong VFS.
  FaultySqliteVfsTest() : previousDefault_(sqlite3_vfs_find(nullptr)) { vfs_.emplace(); }

  FaultySqliteVfs& vfs() { return *vfs_; }
  std::string dbPath() { return sandbox().dataHome() + "/" + kDbName; }

  // A database with one table of two rows, made through the VFS; the counts start afresh.
  void makeDatabase() {
    Connection db;
    ASSERT_EQ(db.open(dbPath()), SQLITE_OK);
    ASSERT_EQ(db.exec(kCreateTable), SQLITE_OK);
    // db is still open here and closes at the end of the scope, after the clear.
    vfs().clear();
  }

  sqlite3_vfs* previousDefault_;
  // Optional so that a test can destroy the VFS before the fixture ends.
  std::optional<FaultySqliteVfs> vfs_;
};

TEST_F(FaultySqliteVfsTest, RefusedOpenGivesItsCodeAndMakesNoFile) {
  // The rule fires once, so a second attempt by SQLite would succeed and create the file; the
  // checks below show that none is made.
  vfs().failOnce(Op::kOpen, SQLITE_CANTOPEN, kDbName);
  Connection db;
  EXPECT_EQ(db.open(dbPath()), SQLITE_CANTOPEN);
  EXPECT_FALSE(sandbox().exists(std::string("data/") + kDbName));
  EXPECT_EQ(vfs().injectedCount(Op::kOpen), 1);
}

TEST_F(FaultySqliteVfsTest, ReadOnlyOpenReadsButRefusesWrites) {
  makeDatabase();
  vfs().openReadOnly(kDbName);
  Connection db;
  ASSERT_EQ(db.open(dbPath()), SQLITE_OK);
  // The open asked for read-write and succeeded; SQLite takes the access it really got from the
  // VFS, and 1 here means read-only.
  EXPECT_EQ(sqlite3_db_readonly(db.handle(), "main"), 1);
  EXPECT_EQ(db.queryText(kSelect), "2");
  EXPECT_EQ(db.exec(kInsert), SQLITE_READONLY);
  // The downgraded open counts as an injection although it returned SQLITE_OK.
  EXPECT_EQ(vfs().injectedCount(Op::kOpen), 1);
}

// ---- one statement on an existing database, the fault armed after the open ----

struct StatementCase {
  const char* name;
  const char* prepareSql;  // run before the fault is armed; nullptr for none
  // Receives the VFS as an argument because the table is built before any fixture, and so any VFS,
  // exists.
  std::function<void(FaultySqliteVfs&)> arm;
  Op op;  // where the fault is injected, if anywhere
  const char* sql;
  int expectedCode;  // extended result code
};
void PrintTo(const StatementCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class StatementFaultTest : public FaultySqliteVfsTest,
                           public ::testing::WithParamInterface<StatementCase> {};

TEST_P(StatementFaultTest, SurfacesAsTheStatementsResult) {
  const StatementCase& c = GetParam();
  makeDatabase();
  // A fresh connection: its page cache is cold, so the statement reads the file.
  Connection db;
  ASSERT_EQ(db.open(dbPath()), SQLITE_OK);
  // Must run on this same connection, as the TRUNCATE journal mode is not stored in the file, and
  // before arming, so that the switch itself cannot hit the fault.
  if (c.prepareSql != nullptr) {
    ASSERT_EQ(db.exec(c.prepareSql), SQLITE_OK);
  }
  c.arm(vfs());

  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, or 10 + (1 <<
  // 8), and leaves 10, SQLITE_IOERR.
  EXPECT_EQ(db.exec(c.sql), c.expectedCode & 0xff);
  EXPECT_EQ(db.extendedCode(), c.expectedCode);
  // An expected SQLITE_OK means the rule must never have matched. Otherwise one hit is the least,
  // because a lasting rule may be hit several times in one statement.
  if (c.expectedCode == SQLITE_OK) {
    EXPECT_EQ(vfs().injectedCount(c.op), 0);
  } else {
    EXPECT_GE(vfs().injectedCount(c.op), 1);
  }
}

// The file name in a rule decides which step fails. A plain SELECT opens no journal, so a
// journal-only open rule spares it and fails the INSERT. Deleting or truncating the rollback
// journal is what completes a commit, so an error there fails the statement; in WAL mode the
// commit writes to the -wal file instead. The access rule names no file, as SQLite makes these
// checks on side files such as the journal.
const StatementCase kStatementCases[] = {
    {"ReadErrorDuringSelect", nullptr,
     [](FaultySqliteVfs& v) { v.failOnce(Op::kRead, SQLITE_IOERR_READ, kDbName); }, Op::kRead,
     kSelect, SQLITE_IOERR_READ},
    {"FileSizeErrorDuringSelect", nullptr,
     [](FaultySqliteVfs& v) { v.failOnce(Op::kFileSize, SQLITE_IOERR_FSTAT, kDbName); },
     Op::kFileSize, kSelect, SQLITE_IOERR_FSTAT},
    {"LockErrorDuringSelect", nullptr,
     [](FaultySqliteVfs& v) { v.failOnce(Op::kLock, SQLITE_IOERR_LOCK, kDbName); }, Op::kLock,
     kSelect, SQLITE_IOERR_LOCK},
    {"AccessErrorDuringSelect", nullptr,
     [](FaultySqliteVfs& v) { v.failOnce(Op::kAccess, SQLITE_IOERR_ACCESS); }, Op::kAccess, kSelect,
     SQLITE_IOERR_ACCESS},
    {"DiskFullDuringCommit", nullptr,
     [](FaultySqliteVfs& v) { v.failAlways(Op::kWrite, SQLITE_FULL, kDbName); }, Op::kWrite,
     kInsert, SQLITE_FULL},
    {"SyncErrorDuringCommit", nullptr,
     [](FaultySqliteVfs& v) { v.failOnce(Op::kSync, SQLITE_IOERR_FSYNC, kDbName); }, Op::kSync,
     kInsert, SQLITE_IOERR_FSYNC},
    {"JournalDeleteErrorEndsCommit", nullptr,
     [](FaultySqliteVfs& v) { v.failOnce(Op::kDelete, SQLITE_IOERR_DELETE, kJournalName); },
     Op::kDelete, kInsert, SQLITE_IOERR_DELETE},
    {"JournalTruncateErrorEndsCommit", "PRAGMA journal_mode=TRUNCATE",
     [](FaultySqliteVfs& v) { v.failOnce(Op::kTruncate, SQLITE_IOERR_TRUNCATE, kJournalName); },
     Op::kTruncate, kInsert, SQLITE_IOERR_TRUNCATE},
    {"WalWriteErrorEndsCommit", "PRAGMA journal_mode=WAL",
     [](FaultySqliteVfs& v) { v.failAlways(Op::kWrite, SQLITE_FULL, "ksm.db-wal"); }, Op::kWrite,
     kInsert, SQLITE_FULL},
    {"LockHeldElsewhereRefusesImmediateBegin", nullptr,
     [](FaultySqliteVfs& v) { v.holdLockElsewhere(kDbName); }, Op::kLock, "BEGIN IMMEDIATE",
     SQLITE_BUSY},
    {"LockHeldElsewhereStillLetsRead", nullptr,
     [](FaultySqliteVfs& v) { v.holdLockElsewhere(kDbName); }, Op::kLock, kSelect, SQLITE_OK},
    {"JournalOnlyRuleSparesReads", nullptr,
     [](FaultySqliteVfs& v) { v.failAlways(Op::kOpen, SQLITE_CANTOPEN, kJournalName); }, Op::kOpen,
     kSelect, SQLITE_OK},
    {"JournalOnlyRuleFailsWrites", nullptr,
     [](FaultySqliteVfs& v) { v.failAlways(Op::kOpen, SQLITE_CANTOPEN, kJournalName); }, Op::kOpen,
     kInsert, SQLITE_CANTOPEN},
};

// gtest requires the generated names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, StatementFaultTest, ::testing::ValuesIn(kStatementCases),
                         testsupport::kRowName);

// ---- countdown ----

struct CountdownCase {
  const char* name;
  bool persistent;                   // failFromNth rather than failNth
  std::vector<int> expectedResults;  // of three opens in a row
};
void PrintTo(const CountdownCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class CountdownTest : public FaultySqliteVfsTest,
                      public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, FailsFromTheNthMatchingCall) {
  const CountdownCase& c = GetParam();
  if (c.persistent) {
    // Calls count from 1 and only for the named file, so with 2 the first open passes and the
    // second fails; the third fails only under this lasting rule.
    vfs().failFromNth(Op::kOpen, 2, SQLITE_CANTOPEN, kDbName);
  } else {
    vfs().failNth(Op::kOpen, 2, SQLITE_CANTOPEN, kDbName);
  }
  // An open of another file is no matching call.
  Connection other;
  // Were this open counted by the rule, the first open of ksm.db would already fail.
  ASSERT_EQ(other.open(sandbox().dataHome() + "/other.db"), SQLITE_OK);

  std::vector<int> results;
  for (size_t i = 0; i < c.expectedResults.size(); ++i) {
    Connection db;
    results.push_back(db.open(dbPath()));
  }
  EXPECT_EQ(results, c.expectedResults);
  // callCount ignores the rule's file name and includes refused calls: 1 open of other.db plus 3
  // of ksm.db.
  EXPECT_EQ(vfs().callCount(Op::kOpen), 4);
}

const CountdownCase kCountdownCases[] = {
    {"Once", false, {SQLITE_OK, SQLITE_CANTOPEN, SQLITE_OK}},
    {"FromThenOn", true, {SQLITE_OK, SQLITE_CANTOPEN, SQLITE_CANTOPEN}},
};

INSTANTIATE_TEST_SUITE_P(Table, CountdownTest, ::testing::ValuesIn(kCountdownCases),
                         testsupport::kRowName);

// ---- waits and lifetime ----

class SleepRecordingEnv : public platform::EnvWrapper {
 public:
  SleepRecordingEnv() : EnvWrapper(&platform::defaultEnv()) {}
  // Only adds up the time, so the two-second timeout costs the test no real waiting.
  void sleepMillis(int ms) override { sleptMillis += ms; }
  int sleptMillis = 0;
};

TEST_F(FaultySqliteVfsTest, BusyTimeoutWaitsThroughThePlatformEnv) {
  makeDatabase();
  SleepRecordingEnv sleeps;
  // Declared after sleeps, so it is destroyed first and never refers to a dead object.
  platform::ScopedEnvOverride useSleeps(&sleeps);
  vfs().holdLockElsewhere(kDbName);
  Connection db;
  ASSERT_EQ(db.open(dbPath()), SQLITE_OK);
  sqlite3_busy_timeout(db.handle(), 2000);

  EXPECT_EQ(db.exec("BEGIN IMMEDIATE"), SQLITE_BUSY);
  // SQLite's busy handler sleeps in steps until the timeout is used up, and only then does the
  // statement return SQLITE_BUSY.
  EXPECT_GE(sleeps.sleptMillis, 2000);
}

TEST_F(FaultySqliteVfsTest, DestructionRestoresTheDefaultVfs) {
  makeDatabase();
  // Without this check the comparison after the reset would also pass if the VFS had never become
  // the default.
  EXPECT_NE(sqlite3_vfs_find(nullptr), previousDefault_);
  for (Op op : {Op::kOpen, Op::kRead, Op::kWrite, Op::kSync, Op::kLock}) {
    vfs().failAlways(op, SQLITE_IOERR);
  }
  vfs().openReadOnly();
  // No connection may be open at this point, since an open one would still use the VFS. The rules
  // armed above are left pending on purpose: one that survived would break the open or the insert
  // below.
  vfs_.reset();

  EXPECT_EQ(sqlite3_vfs_find(nullptr), previousDefault_);
  Connection db;
  ASSERT_EQ(db.open(dbPath()), SQLITE_OK);
  EXPECT_EQ(db.exec(kInsert), SQLITE_OK);
  EXPECT_EQ(db.queryText(kSelect), "3");
}

}  // namespace
}  // namespace testsupport
