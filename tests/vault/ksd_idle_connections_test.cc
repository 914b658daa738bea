// The safeguards of the connections kept between sessions: only an idle, writable
// connection of this process is kept and handed out, and never one whose file changed its
// schema under it.
#include "vault/db/ksd_idle_connections.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "idle_connections_fixture.h"
#include "vault/db/ksd_records.h"
#include "vault/db/ksd_session.h"

namespace vaulttest {
namespace {

class KsdIdleConnectionsTest : public IdleConnectionsTest {};

TEST_F(KsdIdleConnectionsTest, AnIdleConnectionIsKeptAndHandedOutAgain) {
  KsdSession session;
  open(session);
  ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_EQ(ksd_idleConnectionCount(dbPath()), 1);
  EXPECT_TRUE(resumed());
}

// A connection with a transaction or a statement still open holds a lock or a read of the
// file: it is closed, not kept, and what it held is given up.
TEST_F(KsdIdleConnectionsTest, AConnectionThatIsNotIdleIsClosed) {
  const std::function<void(sqlite3*)> busyWith[] = {
      [](sqlite3* connection) {
        ASSERT_EQ(sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                  SQLITE_OK);
      },
      [](sqlite3* connection) {
        sqlite3_stmt* statement = nullptr;  // finalised by the close
        ASSERT_EQ(
            sqlite3_prepare_v2(connection, "SELECT * FROM ksm_data_v2", -1, &statement, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
      },
  };
  for (const auto& makeBusy : busyWith) {
    KsdSession session;
    open(session);
    makeBusy(session.connection);
    ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
    EXPECT_EQ(session.connection, nullptr);
    EXPECT_EQ(ksd_idleConnectionCount(), 0);
    // Nothing holds the file: another connection writes at once.
    RawVault(dbPath()).exec("BEGIN IMMEDIATE; INSERT INTO ksm_meta VALUES ('x', 'y'); ROLLBACK;");
  }
}

// A connection SQLite opened read-only would fail every write of the sessions it is handed
// to, also once the file may be written again.
TEST_F(KsdIdleConnectionsTest, AReadOnlyConnectionIsNeitherKeptNorHandedOut) {
  {
    KsdSession made;
    open(made);
    ASSERT_EQ(ksd_closeSession(made), kKsdSuccess);
  }
  KsdSession session;
  ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &session.connection, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  const platform::PathInfo file = platform::env().pathInfo(dbPath());
  session.path = dbPath();
  session.openedDevice = file.device;
  session.openedInode = file.inode;
  ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
  EXPECT_EQ(ksd_idleConnectionCount(), 0);
  EXPECT_FALSE(resumed());
}

// The file rewritten in place (same inode) with another schema: the kept connection is not
// handed out, so that the open runs the schema step on what is there now.
TEST_F(KsdIdleConnectionsTest, AFileWhoseSchemaChangedIsOpenedAfresh) {
  KsdSession session;
  open(session);
  ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
  RawVault(dbPath()).exec("CREATE TABLE other (x)");
  EXPECT_FALSE(resumed());
  EXPECT_EQ(ksd_idleConnectionCount(), 0) << "the unfit connection is closed";
  // Data changes alone keep the connection.
  open(session);
  ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
  RawVault(dbPath()).insert("ksm_data_v2", {"d", "s", "k", "v"});
  EXPECT_TRUE(resumed());
}

// A connection is kept with its kept statements when they are all reset, and closed with
// them when one of them is still running (it holds a read of the file).
TEST_F(KsdIdleConnectionsTest, KeptStatementsGoWithTheirConnection) {
  KsdSession session;
  open(session);
  KsmRecordList records;
  ASSERT_EQ(ksd_getRecordsWithFields(session, {"value"}, "d", "s", "k", records, true),
            kKsdSuccess);
  const size_t kept = session.statements.size();
  ASSERT_GT(kept, 0u);
  ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
  EXPECT_EQ(ksd_idleConnectionCount(dbPath()), 1);
  KsdSession again;
  ASSERT_TRUE(ksd_resumeIdleConnection(again, dbPath()));
  EXPECT_EQ(again.statements.size(), kept) << "they come along";
  RawVault(dbPath()).insert("ksm_data_v2", {"d", "s", "k", "v"});
  sqlite3_stmt* running = nullptr;
  bool owned = false;
  ASSERT_EQ(
      again.statements.statement(again.connection, "SELECT * FROM ksm_data_v2", &running, &owned),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(running), SQLITE_ROW);
  ASSERT_EQ(ksd_releaseSession(again), kKsdSuccess);
  EXPECT_EQ(again.connection, nullptr);
  EXPECT_EQ(again.statements.size(), 0u);
  EXPECT_EQ(ksd_idleConnectionCount(), 0);
  // Nothing holds the file: another connection writes at once.
  RawVault(dbPath()).exec("BEGIN IMMEDIATE; INSERT INTO ksm_meta VALUES ('x', 'y'); ROLLBACK;");
}

// The schema cookie of a kept connection's file is read from the file's header, except for a
// file another connection turned to WAL mode: its header may be behind the log, which holds
// the changed schema here. Such a connection is not handed out.
TEST_F(KsdIdleConnectionsTest, AFileTurnedToWalWithAnotherSchemaIsOpenedAfresh) {
  KsdSession session;
  open(session);
  ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
  RawVault other(dbPath());  // kept open, so that the log stays
  other.exec("PRAGMA journal_mode=WAL");
  other.exec("CREATE TABLE other (x)");
  EXPECT_FALSE(resumed());
  EXPECT_EQ(ksd_idleConnectionCount(), 0) << "the unfit connection is closed";
}

}  // namespace
}  // namespace vaulttest
