// Opening and closing the vault file: creation (folders, owner-only modes, the schema and
// its triggers), the version check, two creators at once, a creation whose commit fails,
// and closing with a statement left over.
#include "vault/db/ksd_session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include "support/recording_env.h"
#include "support/table_rows.h"
#include "support/vault_support.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_schema_sql.h"

namespace {

using namespace vaultsupport;
using platform::ErrorKind;
using FaultOp = platform::FaultInjectionEnv::Op;
using VfsOp = testsupport::FaultySqliteVfs::Op;

const std::vector<std::string> kTablesWithoutUser = {
    "Delete_from_KSM_for_DUP", "Duplicate_from_DUP_to_KSM", "ksm_data", "ksm_data_v2", "ksm_meta"};
const std::vector<std::string> kTablesWithUser = {"Delete_from_KSM_for_DUP",
                                                  "Duplicate_from_DUP_to_KSM",
                                                  "ksm_data",
                                                  "ksm_data_v2",
                                                  "ksm_meta",
                                                  "ksm_user"};

// The process umask for one test.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

uint32_t modeOf(const std::string& path) {
  return platform::defaultEnv().pathInfo(path).mode & 0777;
}

using KsdSessionTest = VaultSandboxTest;

TEST_F(KsdSessionTest, AbsentFileIsNotCreatedUnlessAsked) {
  KsdSession session;
  EXPECT_EQ(openVault(session, /*createIfMissing=*/false), kKsdErrDbNotPresent);
  EXPECT_TRUE(log().contains("40 KSM: database is not present at path:" + dbPath()));
  EXPECT_FALSE(sandbox().exists("data/Varnell"));
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_EQ(session.path, "");
}

TEST_F(KsdSessionTest, EmptyPathIsRefusedWithoutALogLine) {
  KsdSession session;
  EXPECT_EQ(ksd_initDbWithPath(session, "", true), kKsdErrInvalidArgs);
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(KsdSessionTest, FolderThatCannotBeMadeIsNotPresent) {
  fault().failAlways(FaultOp::kCreateDirectory, ErrorKind::kAccessDenied);
  KsdSession session;
  EXPECT_EQ(openVault(session), kKsdErrDbNotPresent);
  EXPECT_TRUE(log().contains("40 KSM: Failed in directory creation at path"));
  EXPECT_FALSE(sandbox().exists("data/Varnell"));
}

class KsdSessionCreateTest : public VaultSandboxTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KsdSessionCreateTest, MakesOwnerOnlyFoldersAndFileWithTheWholeSchema) {
  const bool userIdentity = GetParam();
  ScopedUmask permissive(0);
  const uint32_t dataMode = modeOf(sandbox().dataHome());
  KsdSession session;
  ASSERT_EQ(openVault(session, true, userIdentity), kKsdSuccess);

  EXPECT_NE(session.connection, nullptr);
  EXPECT_EQ(session.path, dbPath());
  EXPECT_EQ(modeOf(sandbox().path("data/Varnell")), 0700u);
  EXPECT_EQ(modeOf(sandbox().path("data/Varnell/Brume")), 0700u);
  EXPECT_EQ(modeOf(sandbox().dataHome()), dataMode) << "a folder already there keeps its mode";
  EXPECT_EQ(modeOf(dbPath()), 0600u);
  EXPECT_EQ(schemaNames(dbPath()), userIdentity ? kTablesWithUser : kTablesWithoutUser);
  EXPECT_EQ(tableValue(dbPath(), "ksm_meta", "schema_version"), "1");
  EXPECT_EQ(tableValue(dbPath(), "ksm_meta", "schema_compatibility_version"), "1");
  EXPECT_EQ(queryColumn(dbPath(), "SELECT count(*) FROM ksm_meta"), std::vector<std::string>{"2"});
}

INSTANTIATE_TEST_SUITE_P(UserIdentity, KsdSessionCreateTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// The vault file is created owner-only by the call that creates it, as a new file (never
// through a link), and its rights are never changed afterwards; so are its folders.
TEST_F(KsdSessionTest, TheFileIsOwnerOnlyFromTheCallThatCreatesIt) {
  testsupport::RecordingEnv recording(&platform::env());
  platform::ScopedEnvOverride use(&recording);
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  const std::vector<std::string> folders = {sandbox().path("data/Varnell"),
                                            sandbox().path("data/Varnell/Brume")};
  std::vector<testsupport::RecordedCall> made, files;
  for (const testsupport::RecordedCall& call : recording.calls()) {
    if (call.call == "createDirectory") made.push_back(call);
    if (call.call == "openWritable") files.push_back(call);
  }
  ASSERT_EQ(made.size(), folders.size());
  for (size_t i = 0; i < folders.size(); ++i) {
    EXPECT_EQ(made[i].path, folders[i]);
    EXPECT_EQ(made[i].rights, testsupport::GivenRights::kOwnerOnly) << folders[i];
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, dbPath());
  EXPECT_EQ(files[0].mode, platform::OpenMode::kCreateNew);
  EXPECT_EQ(files[0].rights, testsupport::GivenRights::kOwnerOnly);
  for (const testsupport::RecordedCall& call : recording.callsFor(dbPath())) {
    EXPECT_EQ(call.call, "openWritable") << "the rights of the vault file changed afterwards";
  }
  EXPECT_EQ(modeOf(dbPath()), 0600u);
}

TEST_F(KsdSessionTest, ExistingFileIsMadeOwnerOnly) {
  {
    KsdSession session;
    ASSERT_EQ(openVault(session), kKsdSuccess);
  }
  ASSERT_TRUE(platform::defaultEnv().setPermissions(dbPath(), 0664));
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  EXPECT_EQ(modeOf(dbPath()), 0600u);
}

TEST_F(KsdSessionTest, TriggersMirrorTheCurrentTableIntoTheLegacyOne) {
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  const Row first{"d", "s", "k", "v1"};
  const Row second{"d", "s", "k", "v2"};
  const Row other{"d", "s", "other", "v3"};

  insertRow(dbPath(), "ksm_data_v2", first);
  insertRow(dbPath(), "ksm_data_v2", other);
  EXPECT_EQ(readRows(dbPath(), "ksm_data"), (std::vector<Row>{first, other}));
  execSql(dbPath(), "INSERT OR REPLACE INTO ksm_data_v2 VALUES ('d', 's', 'k', 'v2')");
  EXPECT_EQ(readRows(dbPath(), "ksm_data"), (std::vector<Row>{second, other}));
  execSql(dbPath(), "DELETE FROM ksm_data_v2 WHERE key = 'k'");
  EXPECT_EQ(readRows(dbPath(), "ksm_data"), std::vector<Row>{other});
}

// Either version row below 1 is an older file: it still opens, with the INFO line.
TEST_F(KsdSessionTest, VersionRowsDecideTheVersionLine) {
  const struct {
    const char* version;
    const char* compatibility;
    bool older;
  } cases[] = {{"0", "1", true},  {"1", "0", true},  {"0", "0", true},    {"x", "1", true},
               {"1", "1", false}, {"2", "1", false}, {"1abc", "3", false}};
  const std::string older =
      "30 KSM: Db version is less than the version expected by library, functionality not "
      "implemented yet";
  const std::string current =
      "30 KSM: Schema version and schema compatibility version are same or greater than current\n";
  {
    KsdSession session;
    ASSERT_EQ(openVault(session), kKsdSuccess);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + "/" + c.compatibility);
    execSql(dbPath(), std::string("UPDATE ksm_meta SET value = '") + c.version +
                          "' WHERE key = 'schema_version'; UPDATE ksm_meta SET value = '" +
                          c.compatibility + "' WHERE key = 'schema_compatibility_version'");
    log().clear();
    KsdSession session;
    EXPECT_EQ(openVault(session), kKsdSuccess);
    EXPECT_EQ(log().count(older), c.older ? 1 : 0);
    EXPECT_EQ(log().count(current), c.older ? 0 : 1);
  }
}

// Two handles (here two sessions on two threads) that open a file needing the same
// schema work at once both succeed, and the file comes out whole.
struct ConcurrentCase {
  const char* name;
  bool userIdentity;
  std::function<void(const std::string& path)> make;  // the file before the opens
  std::vector<std::string> tables;
};
void PrintTo(const ConcurrentCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const ConcurrentCase kConcurrentCases[] = {
    {"AbsentFile", false, [](const std::string&) {}, kTablesWithoutUser},
    {"LegacyFile", false,
     [](const std::string& path) {
       execSql(path, kKsdCreateLegacyTable);
       insertRow(path, "ksm_data", {"d", "s", "k", encryptUnder(testKey('2'), "value")});
     },
     kTablesWithoutUser},
    {"FileWithoutUserTable", true,
     [](const std::string& path) {
       KsdSession session;
       EXPECT_EQ(ksd_initDbWithPath(session, path, true), kKsdSuccess);
     },
     kTablesWithUser},
};

class KsdConcurrentOpenTest : public VaultSandboxTest,
                              public ::testing::WithParamInterface<ConcurrentCase> {};

TEST_P(KsdConcurrentOpenTest, BothSucceed) {
  const ConcurrentCase& c = GetParam();
  {
    std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
    setVaultKeys({testKey('1'), testKey('2'), {}, testKey('d')});
  }
  env().sleepBriefly(true);  // the loser really waits for the winner's commit
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const std::string path =
        sandbox().dataHome() + "/round" + std::to_string(round) + "/Vault/ksm.db";
    c.make(path);
    KsdStatus results[2] = {-1, -1};
    {
      KsdSession sessions[2];
      runAtOnce(2, [&](int i) {
        sessions[i].userIdentityEnabled = c.userIdentity;
        results[i] = ksd_initDbWithPath(sessions[i], path, true);
      });
    }
    EXPECT_EQ(results[0], kKsdSuccess);
    EXPECT_EQ(results[1], kKsdSuccess);
    EXPECT_EQ(schemaNames(path), c.tables);
    EXPECT_EQ(queryColumn(path, "SELECT count(*) FROM ksm_meta"), std::vector<std::string>{"2"});
    EXPECT_EQ(readRows(path, "ksm_data_v2"), readRows(path, "ksm_data"));
    if (c.userIdentity) {
      EXPECT_EQ(queryColumn(path, "SELECT key FROM ksm_user ORDER BY key"),
                (std::vector<std::string>{"UIDA", "UIDB"}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(File, KsdConcurrentOpenTest, ::testing::ValuesIn(kConcurrentCases),
                         testsupport::kRowName);

// The commit of a fresh file's creation fails: the open fails with the commit's status,
// leaves nothing open, and the next open makes the file whole.
TEST_F(KsdSessionTest, FailedCommitOfTheCreationFailsTheOpen) {
  vfs().failAlways(VfsOp::kSync, SQLITE_IOERR_FSYNC, "ksm.db");
  KsdSession session;
  EXPECT_EQ(openVault(session), kKsdErrIO);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_TRUE(log().contains("40 KSM: Failed in end ksm db creation"));
  EXPECT_GE(vfs().injectedCount(VfsOp::kSync), 1);

  vfs().clear();
  ASSERT_EQ(openVault(session), kKsdSuccess);
  EXPECT_EQ(schemaNames(dbPath()), kTablesWithoutUser);
  EXPECT_EQ(queryColumn(dbPath(), "SELECT count(*) FROM ksm_meta"), std::vector<std::string>{"2"});
}

TEST_F(KsdSessionTest, CloseFinalisesStatementsLeftOver) {
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  sqlite3_stmt* leftOver = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(session.connection, "SELECT * FROM ksm_data", -1, &leftOver, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(leftOver), SQLITE_DONE);

  EXPECT_EQ(ksd_closeSession(session), kKsdSuccess);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_EQ(session.path, dbPath()) << "kept for recovery";
  EXPECT_EQ(ksd_closeSession(session), kKsdSuccess) << "closing a closed session";
  EXPECT_EQ(env().sleepCount(500), 0);
}

}  // namespace
