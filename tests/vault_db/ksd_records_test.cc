// Reading, writing and deleting records: bound values whatever they hold, the where
// clause, both tables kept alike, the permission recovery of a write, and the busy rule.
#include "vault/db/ksd_records.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "support/vault_support.h"
#include "vault/db/ksd_schema_sql.h"
#include "vault/db/ksd_sql_runner.h"
#include "vault/db/ksd_transactions.h"

namespace {

using namespace vaultsupport;
using VfsOp = testsupport::FaultySqliteVfs::Op;

// The list must not be empty, or the read is refused with kKsdErrInvalidArgs. It does not narrow
// what comes back: the statement is SELECT *, so domain, subDomain and key are filled in too and
// get() can compare whole rows.
const std::vector<String> kValueColumn = {"value"};
// Logged once for each read whose domain, subDomain and key are all empty, so tests can count it
// per read.
const std::string kNoWhereClause =
    "20 KSM: since all where clauses are empty, not required to create where clause";

// In the order of readRows: by domain, subDomain, key.
std::vector<Row> sorted(std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // The value takes no part in the order, so rows alike in all three fields would come out in no
    // fixed order.
    return std::tie(a.domain, a.subDomain, a.key) < std::tie(b.domain, b.subDomain, b.key);
  });
  return rows;
}

// One session stays open through a test and takes the writes, deletes and reads under test, while
// the stored state is checked by path, apart from that session. The two views can therefore differ
// while a transaction is open, which is why expectBothTables is used only once the work is
// committed or rolled back.
class KsdRecordsTest : public VaultSandboxTest {
 protected:
  // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be used
  // in a constructor. After a failed open the test body still runs.
  KsdRecordsTest() { EXPECT_EQ(openVault(session_), kKsdSuccess); }

  KsdStatus set(const Row& row) {
    return ksd_setValueWithFields(session_, row.domain, row.subDomain, row.key, row.value);
  }
  // The records the vault reads for the fields, as rows.
  std::vector<Row> get(const std::string& domain, const std::string& subDomain,
                       const std::string& key, bool fromCurrentTable = true) {
    KsmRecordList records;
    // The status is expected to be success here, so tests of a failing read call
    // ksd_getRecordsWithFields themselves.
    EXPECT_EQ(ksd_getRecordsWithFields(session_, kValueColumn, domain, subDomain, key, records,
                                       fromCurrentTable),
              kKsdSuccess);
    std::vector<Row> rows;
    for (const KsmRecord& r : records) rows.push_back({r.domain, r.subDomain, r.key, r.value});
    return sorted(rows);
  }
  // Rows must be given in the order of readRows, by domain, subDomain and key, since the vectors
  // are compared element by element.
  void expectBothTables(const std::vector<Row>& rows) {
    EXPECT_EQ(readRows(dbPath(), "ksm_data_v2"), rows);
    EXPECT_EQ(readRows(dbPath(), "ksm_data"), rows);
  }

  // Also used by the derived fixture, which closes it and opens it again on the same object.
  KsdSession session_;
};

TEST_F(KsdRecordsTest, AnyTextIsStoredAndReadBackUnchanged) {
  const std::string texts[] = {
      "it's",
      "say \"hi\"",
      "100% _sure_ \\",
      "tab\tnew\nline\r\x01\x1f\x7f",
      "\xF0\x9F\x98\x80 grin, \xC3\xA9t\xC3\xA9",
      "x'); DROP TABLE ksm_data;--",
      "\" OR 1=1 --",
      "?1 :name @p $x",
  };
  std::vector<Row> written;
  for (const std::string& text : texts) {
    // The suffixes make the four fields differ, as in "it's", "it's/sub", "it's/key" and
    // "it's/value", so a value bound to the wrong column would show up in the comparison.
    const Row row{text, text + "/sub", text + "/key", text + "/value"};
    ASSERT_EQ(set(row), kKsdSuccess) << text;
    written.push_back(row);
  }
  for (const Row& row : written) {
    EXPECT_EQ(get(row.domain, row.subDomain, row.key), std::vector<Row>{row});
    EXPECT_EQ(get(row.domain, row.subDomain, row.key, /*fromCurrentTable=*/false),
              std::vector<Row>{row});
  }
  expectBothTables(sorted(written));
  // The five names are the tables ksm_data, ksm_data_v2 and ksm_meta and the two triggers. A DROP
  // TABLE run out of a stored text would lower the count.
  EXPECT_EQ(schemaNames(dbPath()).size(), 5u) << "no statement was changed by a value";

  // Deleting by the same texts shows that the delete matches them literally too: a quote or a
  // percent sign in a field neither breaks the statement nor widens the match.
  for (const Row& row : written) {
    ASSERT_EQ(ksd_deleteRecordWithFields(session_, row.domain, row.subDomain, row.key),
              kKsdSuccess);
  }
  expectBothTables({});
}

// Only the value may be empty. An empty domain, subDomain or key makes a write fail with
// kKsdErrInvalidArgs.
TEST_F(KsdRecordsTest, EmptyValueIsStored) {
  ASSERT_EQ(set({"d", "s", "k", ""}), kKsdSuccess);
  expectBothTables({{"d", "s", "k", ""}});
}

// An empty field puts no condition on its column, and the given ones are joined with AND. For
// example "A", "", "k1" finds a1 alone: b4 has the same key but another domain, and a2 and a3 have
// other keys.
TEST_F(KsdRecordsTest, WhereClauseHoldsTheGivenFields) {
  const Row a1{"A", "s1", "k1", "v1"}, a2{"A", "s1", "k2", "v2"}, a3{"A", "s2", "k3", "v3"},
      b4{"B", "s1", "k1", "v4"};
  for (const Row& row : {a1, a2, a3, b4}) ASSERT_EQ(set(row), kKsdSuccess);
  const struct {
    const char* domain;
    const char* subDomain;
    const char* key;
    std::vector<Row> expected;
  } cases[] = {
      {"", "", "", {a1, b4, a2, a3}}, {"A", "", "", {a1, a2, a3}},
      {"A", "s1", "", {a1, a2}},      {"A", "s1", "k2", {a2}},
      {"", "s1", "", {a1, b4, a2}},   {"", "", "k1", {a1, b4}},
      {"A", "", "k1", {a1}},          {"C", "", "", {}},
      {"A", "s2", "k1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + "|" + c.subDomain + "|" + c.key);
    // Cleared for each case so that the count below belongs to its two reads alone.
    log().clear();
    const std::vector<Row> expected = sorted(c.expected);
    EXPECT_EQ(get(c.domain, c.subDomain, c.key), expected);
    EXPECT_EQ(get(c.domain, c.subDomain, c.key, false), expected);
    const bool allEmpty = *c.domain == '\0' && *c.subDomain == '\0' && *c.key == '\0';
    // Two reads with no field given log the line twice. One given field is enough to need a where
    // clause, and then it is not logged.
    EXPECT_EQ(log().count(kNoWhereClause), allEmpty ? 2 : 0);
  }
}

// The three fields identify a record, so the second write replaces the row and does not add
// another one.
TEST_F(KsdRecordsTest, WritingTwiceKeepsTheSecondValueInBothTables) {
  ASSERT_EQ(set({"d", "s", "k", "first"}), kKsdSuccess);
  ASSERT_EQ(set({"d", "s", "k", "second"}), kKsdSuccess);
  expectBothTables({{"d", "s", "k", "second"}});
}

// Values an older writer left in ksm_data alone are deleted with the rest: otherwise they
// would come back at the next read.
TEST_F(KsdRecordsTest, DeleteReachesBothTables) {
  const Row a1{"A", "s1", "k1", "v1"}, a2{"A", "s1", "k2", "v2"}, a3{"A", "s2", "k3", "v3"},
      b1{"B", "s1", "k1", "v4"};
  for (const Row& row : {a1, a2, a3, b1}) ASSERT_EQ(set(row), kKsdSuccess);
  const Row legacyInGroup{"A", "s1", "k9", "old"}, legacyKey{"A", "s3", "k1", "old"};
  // Inserted straight into ksm_data, so these two rows have no counterpart in ksm_data_v2.
  insertRow(dbPath(), "ksm_data", legacyInGroup);
  insertRow(dbPath(), "ksm_data", legacyKey);

  // An empty key deletes the whole group: a1 and a2 from both tables, and legacyInGroup, which
  // exists in ksm_data alone.
  ASSERT_EQ(ksd_deleteRecordWithFields(session_, "A", "s1", ""), kKsdSuccess);
  // No row of ksm_data_v2 matches here, so a trigger on that table would have nothing to fire for.
  // The delete has to reach ksm_data by itself.
  ASSERT_EQ(ksd_deleteRecordWithFields(session_, "A", "s3", "k1"), kKsdSuccess);
  // Deleting a key that does not exist is a success, and a3 in the same group stays.
  ASSERT_EQ(ksd_deleteRecordWithFields(session_, "A", "s2", "absent"), kKsdSuccess);
  expectBothTables({a3, b1});
}

TEST_F(KsdRecordsTest, MissingArgumentsAreRefused) {
  KsmRecordList records;
  EXPECT_EQ(ksd_getRecordsWithFields(session_, {}, "d", "s", "k", records, true),
            kKsdErrInvalidArgs);
  EXPECT_TRUE(log().contains("40 KSM: Invalid arguments to ksd_getRecordsWithFields"));
  for (const Row& row : {Row{"", "s", "k", "v"}, Row{"d", "", "k", "v"}, Row{"d", "s", "", "v"}}) {
    EXPECT_EQ(set(row), kKsdErrInvalidArgs) << row;
  }
  // Only domain and subDomain are required for a delete. Unlike in a write, an empty key is valid
  // and means the whole group.
  EXPECT_EQ(ksd_deleteRecordWithFields(session_, "", "s", "k"), kKsdErrInvalidArgs);
  EXPECT_EQ(ksd_deleteRecordWithFields(session_, "d", "", "k"), kKsdErrInvalidArgs);
  expectBothTables({});

  // On a closed session writes and deletes report kKsdErrNotInitialized, but a read reports
  // kKsdErrInvalidArgs. A caller that tells these apart depends on the difference.
  ASSERT_EQ(ksd_closeSession(session_), kKsdSuccess);
  EXPECT_EQ(set({"d", "s", "k", "v"}), kKsdErrNotInitialized);
  EXPECT_EQ(ksd_deleteRecordWithFields(session_, "d", "s", "k"), kKsdErrNotInitialized);
  EXPECT_EQ(ksd_getRecordsWithFields(session_, kValueColumn, "d", "s", "k", records, true),
            kKsdErrInvalidArgs);
  EXPECT_TRUE(records.empty());
}

// Columns are matched by name, not by position. Unknown columns are ignored, missing or NULL ones
// leave the field empty, and a row without a known column gives no record.
TEST_F(KsdRecordsTest, RowsBecomeRecordsByColumnName) {
  const struct {
    const char* sql;
    std::vector<Row> expected;
  } cases[] = {
      {"SELECT 'd' AS domain, NULL AS value, 'x' AS other, 'k' AS key", {{"d", "", "k", ""}}},
      {"SELECT 'v' AS value, 's' AS subDomain", {{"", "s", "", "v"}}},
      {"SELECT 'x' AS other, 'y' AS Domain", {}},  // names match exactly, or not at all
      {"SELECT NULL AS domain, 'k' AS key", {}},   // no first value: the row is refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    KsmRecordList records;
    EXPECT_EQ(executeKsmDataSQLQuery(session_.connection, c.sql, records), kKsdSuccess);
    std::vector<Row> rows;
    for (const KsmRecord& r : records) rows.push_back({r.domain, r.subDomain, r.key, r.value});
    EXPECT_EQ(rows, c.expected);
  }
  // The log is not cleared between the cases, so this counts all four. Only the last row is
  // refused: the NULL in the first case is in its second column. A refused row does not fail the
  // query, which still returns kKsdSuccess.
  EXPECT_EQ(log().count("40 KSM: Invalid arguments to sqlKsmDataCallback"), 1);
  KsmRecordList records;
  EXPECT_EQ(executeKsmDataSQLQuery(nullptr, "SELECT 1", records), kKsdErrInvalidArgs);
  EXPECT_EQ(executeKsmDataSQLQuery(session_.connection, "", records), kKsdErrInvalidArgs);
}

// A write whose commit fails reports it and leaves no transaction open behind it.
TEST_F(KsdRecordsTest, FailedCommitOfAWriteIsReportedAndRolledBack) {
  ASSERT_EQ(set({"d", "s", "k", "old"}), kKsdSuccess);
  // The failure hits once, at the flush that the commit needs, so the statements before it have
  // already succeeded.
  vfs().failOnce(VfsOp::kSync, SQLITE_IOERR_FSYNC, "ksm.db");
  EXPECT_EQ(set({"d", "s", "k", "new"}), kKsdErrTransaction);
  EXPECT_TRUE(log().contains(
      "50 KSM: Failed in end set transaction in ksd_setValueWithFields with error: 4"));
  expectBothTables({{"d", "s", "k", "old"}});

  vfs().failOnce(VfsOp::kSync, SQLITE_IOERR_FSYNC, "ksm.db");
  EXPECT_EQ(ksd_deleteRecordWithFields(session_, "d", "s", "k"), kKsdErrTransaction);
  expectBothTables({{"d", "s", "k", "old"}});

  // SQLite does not allow a BEGIN inside an open transaction, so this write would fail if either
  // failed commit had left its transaction open.
  EXPECT_EQ(set({"d", "s", "k", "newer"}), kKsdSuccess);
  expectBothTables({{"d", "s", "k", "newer"}});
}

// Inside a transaction of the vault manager's own, writes and deletes join it.
TEST_F(KsdRecordsTest, WritesJoinAnOuterTransaction) {
  ASSERT_EQ(set({"d", "s", "kept", "v"}), kKsdSuccess);
  ASSERT_EQ(ksd_beginTransaction(session_, kKsdBeginImmediateVerb, "outer"), kKsdSuccess);
  // The flag only tells writes and deletes that a transaction is already open; it does not begin
  // one. It is therefore set after the BEGIN has succeeded and cleared before the rollback.
  session_.inOuterTransaction = true;
  EXPECT_EQ(set({"d", "s", "k", "v"}), kKsdSuccess);
  EXPECT_EQ(ksd_deleteRecordWithFields(session_, "d", "s", "kept"), kKsdSuccess);
  // Read through the same session, which sees its own uncommitted changes: "k" is there and "kept"
  // is gone.
  EXPECT_EQ(get("d", "s", ""), (std::vector<Row>{{"d", "s", "k", "v"}}));
  session_.inOuterTransaction = false;
  ASSERT_EQ(ksd_rollbackTransaction(session_, "outer"), kKsdSuccess);
  // The rollback undoes both changes, which shows that neither call committed on its own.
  expectBothTables({{"d", "s", "kept", "v"}});
}

TEST_F(KsdRecordsTest, FailedStatementsLogTheirTextAndSQLitesMessage) {
  log().clear();
  KsmRecordList records;
  EXPECT_EQ(executeGeneralSQLQuery(session_.connection, "SELECT * FROM nowhere", nullptr),
            kKsdErrFailed);
  EXPECT_EQ(executeKsmDataSQLQuery(session_.connection, "SELECT * FROM nowhere", records),
            kKsdErrFailed);
  // The whole log is compared, so the order and the spacing count: the two functions differ by a
  // blank after "errorMsg:".
  EXPECT_EQ(log().lines(),
            (std::vector<std::string>{
                "40 KSM: Error could not executeGeneralSQLQuery. error :1 errorMsg: no such "
                "table: nowhere",
                "40 KSM: Sql Query Failed SELECT * FROM nowhere.",
                "40 KSM: Error could not executeGeneralSQLQuery. error :1 errorMsg:no such table: "
                "nowhere",
                "40 KSM: Sql Query Failed SELECT * FROM nowhere."}));
  // Error 1 is not a busy result, so the statement is given up at once without a wait.
  EXPECT_EQ(env().sleepCount(500), 0);
}

// ---- permission recovery ----

class KsdPermissionRecoveryTest : public KsdRecordsTest {
 protected:
  // Reopens the session on the file as one this user may not write: SQLite opens it
  // read-only, and the file reports itself read-only.
  void reopenReadOnly(bool fileReportsReadOnly) {
    // The session is closed first because the read-only mode takes effect when the file is opened.
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(ksd_closeSession(session_), kKsdSuccess);
    vfs().openReadOnly("ksm.db");
    if (fileReportsReadOnly) fault().reportReadOnly("ksm.db");
    ASSERT_EQ(openVault(session_), kKsdSuccess);
  }
};

// The file's own rights keep this user out: its records are carried into a fresh file and
// the old one is moved aside, never deleted.
TEST_F(KsdPermissionRecoveryTest, FirstFailureReplacesTheFileAndLaterOnesDoNot) {
  ASSERT_EQ(set({"d", "s", "old", "v"}), kKsdSuccess);
  reopenReadOnly(true);
  const std::string before = fileBytes(dbPath());
  // The new file is the user's own: it opens for writing.
  fault().runBefore(platform::FaultInjectionEnv::Op::kRename, "ksm.salvage", [this] {
    // Runs just before the rename of ksm.salvage. Until then the old file must stay read-only to
    // cause the recovery; afterwards the file put in its place must open for writing.
    vfs().clear();
    fault().clear();
  });

  // The write still reports kKsdErrAuth although the file was replaced. The new value is not
  // stored, as the tables below show, and the caller has to write it again.
  EXPECT_EQ(set({"d", "s", "k", "v"}), kKsdErrAuth);
  EXPECT_TRUE(log().contains("30 KSM: Permission issue while setting value in database"));
  EXPECT_TRUE(log().contains(
      "30 KSM: Replaced ksm.db file whose permissions keep this user out, now opening the new "
      "one"));
  EXPECT_FALSE(log().contains("Deleted ksm.db file"));
  // The session is left open on the new file, so the retry can use it as it is.
  ASSERT_NE(session_.connection, nullptr);
  expectBothTables({{"d", "s", "old", "v"}});
  EXPECT_TRUE(fileBytes(dbPath() + ".foreign") == before) << "moved aside unchanged";
  ASSERT_EQ(set({"d", "s", "k", "retried"}), kKsdSuccess) << "the caller's retry";

  // The second permission failure of the process is a plain failure.
  reopenReadOnly(true);
  // The first recovery has logged the permission line already, so the check for its absence needs
  // an empty log.
  log().clear();
  EXPECT_EQ(set({"d", "s", "k2", "v"}), kKsdErrAuth);
  EXPECT_TRUE(log().contains(
      "50 KSM: Failed in setting value for key in ksd_setValueWithFields with error as : 11"));
  EXPECT_FALSE(log().contains("30 KSM: Permission issue while setting value in database"));
  expectBothTables({{"d", "s", "k", "retried"}, {"d", "s", "old", "v"}});
}

// Also a file of another owner: who owns it is no question, only what its rights allow.
TEST_F(KsdPermissionRecoveryTest, ReadOnlyConnectionToAWritableFileKeepsTheFile) {
  ASSERT_EQ(set({"d", "s", "old", "v"}), kKsdSuccess);
  fault().reportOwner("ksm.db", fault().userId() + 1);
  // With false only the connection is read-only, while the file does not report itself so. That
  // keeps the write failing but gives no ground to replace the file.
  reopenReadOnly(false);
  const std::string before = fileBytes(dbPath());

  EXPECT_EQ(set({"d", "s", "k", "v"}), kKsdErrAuth);
  EXPECT_TRUE(log().contains(
      "50 KSM: Failed in setting value for key in ksd_setValueWithFields with error as : 11"));
  EXPECT_FALSE(log().contains("30 KSM: Permission issue while setting value in database"));
  EXPECT_EQ(fileBytes(dbPath()), before);
  EXPECT_NE(session_.connection, nullptr);
}

// ---- busy ----

// Another process holds the write lock: each statement gets 6 attempts, with a 500 ms
// sleep after every busy one, then 14.
TEST_F(KsdRecordsTest, BusyStatementIsTriedSixTimes) {
  ASSERT_EQ(set({"d", "s", "k", "v"}), kKsdSuccess);
  vfs().holdLockElsewhere("ksm.db");
  const struct {
    const char* name;
    std::function<KsdStatus()> run;
    std::string failure;
  } cases[] = {
      {"bound write",
       [this] {
         return set({"d", "s", "k", "new"});
       },
       "50 KSM: Failed in setting value for key in ksd_setValueWithFields with error as : 14"},
      {"bound delete", [this] { return ksd_deleteRecordWithFields(session_, "d", "s", "k"); },
       "50 KSM: Failed in setting value for key in ksd_deleteRecordWithFields with error as : "
       "14"},
      {"SQL text",
       [this] { return ksd_beginTransaction(session_, kKsdBeginImmediateVerb, "busyTest"); },
       "40 KSM: Sql Query Failed BEGIN IMMEDIATE TRANSACTION \"busyTest\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env().clearSleeps();
    log().clear();
    // The call ends at its first busy statement: six attempts with a sleep of 500 ms after each
    // make 3000 ms, and the sixth sleep comes after the last attempt. Further statements tried in
    // the same way would raise the count above 6.
    EXPECT_EQ(c.run(), kKsdErrBusy);
    EXPECT_EQ(env().sleepCount(500), 6);
    EXPECT_TRUE(log().contains(c.failure));
    // SQLite's own code for busy is 5, while 14 is the vault's status. The error is logged once
    // per statement and not once per attempt.
    EXPECT_EQ(log().countContaining("Error could not executeGeneralSQLQuery. error :5 errorMsg:"),
              1);
  }
  // The lock is released before the tables are read. The record is unchanged, so neither the
  // failed write nor the failed delete left anything behind.
  vfs().clear();
  expectBothTables({{"d", "s", "k", "v"}});
}

// The session's statements are kept between its calls. Another connection that changes the
// schema under them (here: both triggers made anew) does not leave them on the old schema:
// the writes and deletes still reach the legacy table through the new triggers. A table
// dropped under a kept select fails it as a fresh statement would, with SQLite's message.
TEST_F(KsdRecordsTest, KeptStatementsFollowASchemaChangedByAnotherConnection) {
  const Row a{"d", "s", "a", "1"}, b{"d", "s", "b", "2"};
  ASSERT_EQ(set(a), kKsdSuccess);
  ASSERT_EQ(get("d", "s", "a"), std::vector<Row>{a});
  // Matches no record; it is run so that a delete statement is kept as well, next to those of the
  // write and the read above.
  ASSERT_EQ(ksd_deleteRecordWithFields(session_, "d", "s", "none"), kKsdSuccess);
  // Without kept statements the rest of the test would pass without testing anything.
  ASSERT_GT(session_.statements.size(), 0u);
  execSql(dbPath(), std::string("DROP TRIGGER Duplicate_from_DUP_to_KSM; DROP TRIGGER "
                                "Delete_from_KSM_for_DUP; ") +
                        kKsdCreateMirrorTrigger + kKsdCreateDeleteTrigger);
  ASSERT_EQ(set(b), kKsdSuccess);
  ASSERT_EQ(ksd_deleteRecordWithFields(session_, "d", "s", "a"), kKsdSuccess);
  expectBothTables({b});
  EXPECT_EQ(get("d", "s", ""), std::vector<Row>{b});

  execSql(dbPath(), "DROP TABLE ksm_data_v2");
  log().clear();
  KsmRecordList records;
  EXPECT_EQ(ksd_getRecordsWithFields(session_, kValueColumn, "d", "s", "b", records, true),
            kKsdErrFailed);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(
      log().contains("40 KSM: Error could not executeGeneralSQLQuery. error :1 errorMsg: "
                     "no such table: ksm_data_v2"));
  // The logged text holds placeholders and not the bound values, so the fields of a record do not
  // get into the log this way.
  EXPECT_TRUE(
      log().contains("40 KSM: Sql Query Failed SELECT * FROM ksm_data_v2 WHERE domain=? AND "
                     "subDomain=? AND key=?."));
}

}  // namespace
