// A vault file that is damaged, switched to WAL by another tool, or planted with SQL of its
// own, through the vault API: what can still be read is never lost, and nothing of the
// file's own SQL ever runs.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "support/faulty_sqlite_vfs.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"
#include "vault_fixture.h"

namespace vaulttest {
namespace {

constexpr char kDomain[] = "Mirv";
constexpr char kApp[] = "app";
constexpr int kValues = 150;

std::string keyOf(int i) { return "default.k" + std::to_string(i); }
std::string valueOf(int i) { return "secret number " + std::to_string(i); }

KsmResult read(KsmLibRef* ref, const std::string& key, std::string* value) {
  uint32_t size = 0;
  KsmResult result = ksm_getValueForKey(ref, kDomain, kApp, key.c_str(), nullptr, &size);
  if (result != kKsmSuccess) return result;
  std::vector<char> buffer(size, 'x');
  char* data = buffer.data();
  result = ksm_getValueForKey(ref, kDomain, kApp, key.c_str(), &data, &size);
  if (result == kKsmSuccess) *value = std::string(buffer.data());
  return result;
}

// One integer of |sql| on the file at |path| (past the code under test).
int queryInt(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, testsupport::kSystemSqliteVfs);
  sqlite3_stmt* statement = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close_v2(db);
  return value;
}

class KsmDamagedVaultTest : public VaultTest {
 protected:
  void writeValues(int count) {
    KsmLibRef* ref = ksm_createLibRef();
    ASSERT_NE(ref, nullptr);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(ksm_setValueForKey(ref, kDomain, kApp, keyOf(i).c_str(), valueOf(i).c_str()),
                kKsmSuccess);
    }
    ASSERT_EQ(ksm_freeLibRef(&ref), 0);
    ksm_closeIdleSessions();
  }
  // Every value written by writeValues(count) reads back through a new handle.
  void expectValues(int count) {
    KsmLibRef* ref = ksm_createLibRef();
    ASSERT_NE(ref, nullptr);
    for (int i = 0; i < count; ++i) {
      std::string value;
      EXPECT_EQ(read(ref, keyOf(i), &value), kKsmSuccess) << i;
      EXPECT_EQ(value, valueOf(i));
    }
    ASSERT_EQ(ksm_freeLibRef(&ref), 0);
    ksm_closeIdleSessions();
  }
  // Overwrites page |page| (from 1) of the file with zeros.
  void zeroPage(int page) {
    const int size = queryInt(localVaultPath(), "PRAGMA page_size");
    ASSERT_GT(size, 0);
    std::fstream file(localVaultPath(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(page - 1) * size);
    const std::string zeros(size, '\0');
    file.write(zeros.data(), size);
  }
};

// A zeroed index page: every value is still read by a table scan, so every value stays
// readable; the damaged file is kept beside the new one, an earlier copy never overwritten.
TEST_F(KsmDamagedVaultTest, AZeroedIndexPageLosesNoValue) {
  writeValues(kValues);
  const int indexPage = queryInt(localVaultPath(),
                                 "SELECT rootpage FROM sqlite_master WHERE type='index' AND "
                                 "tbl_name='ksm_data_v2'");
  ASSERT_GT(indexPage, 1);
  zeroPage(indexPage);
  sandbox().writeFile("data/Varnell/Brume/ksm.db.damaged", "an earlier copy");
  newProcess();

  expectValues(kValues);
  EXPECT_EQ(queryInt(localVaultPath(), "SELECT count(*) FROM ksm_data_v2"), kValues);
  EXPECT_EQ(sandbox().readFile("data/Varnell/Brume/ksm.db.damaged"), "an earlier copy");
  EXPECT_TRUE(sandbox().exists("data/Varnell/Brume/ksm.db.damaged-2"));
  EXPECT_EQ(queryInt(localVaultPath(),
                     "SELECT count(*) FROM pragma_quick_check WHERE "
                     "quick_check='ok'"),
            1);
  EXPECT_TRUE(log().mentions("is damaged: 300 readable records carried into a new file"));
  EXPECT_FALSE(log().mentions("Deleted"));
  EXPECT_FALSE(sandbox().exists("data/Varnell/Brume/ksm.salvage"));
}

// A vault that another connection switched to WAL mode, killed with its last writes still in
// the -wal file: the open puts them into the database and the file is back in the rollback
// journal.
TEST_F(KsmDamagedVaultTest, AWalFileLeftBesideTheVaultIsCheckpointedAtTheOpen) {
  writeValues(1);
  {
    KsmLibRef* ref = ksm_createLibRef();
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(ksm_freeLibRef(&ref), 0);
  }
  ksm_closeIdleSessions();
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(localVaultPath().c_str(), &other, SQLITE_OPEN_READWRITE,
                              testsupport::kSystemSqliteVfs),
              SQLITE_OK);
    int done = 0;
    sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &done);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    // The rows of the vault's own write, copied under other keys, as another writer would.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO ksm_data_v2 SELECT domain, subDomain, 'default.k1', value "
                           "FROM ksm_data_v2 WHERE key='default.k0';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
  }
  ASSERT_TRUE(sandbox().exists("data/Varnell/Brume/ksm.db-wal"));
  ASSERT_GT(std::filesystem::file_size(localVaultPath() + "-wal"), 0u);

  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  // While the handle is open, the database file alone holds every value (a copy of its
  // bytes, as a move would make, has them) and no -wal is left beside it.
  EXPECT_FALSE(sandbox().exists("data/Varnell/Brume/ksm.db-wal"));
  const std::string copy = sandbox().path("data/copy.db");
  std::filesystem::copy_file(localVaultPath(), copy);
  EXPECT_EQ(queryInt(copy, "SELECT count(*) FROM ksm_data_v2 WHERE key='default.k1'"), 1);
  std::string value;
  EXPECT_EQ(read(ref, "default.k1", &value), kKsmSuccess);
  EXPECT_EQ(value, valueOf(0));
  ASSERT_EQ(ksm_freeLibRef(&ref), 0);
  ksm_closeIdleSessions();
}

// A readable vault whose rights keep this user out (another user's, or read-only): the
// first write carries every value into a fresh file of this user's, moves the old one aside,
// and is answered Success; no value is lost.
TEST_F(KsmDamagedVaultTest, AVaultThatKeepsTheUserOutLosesNoValueAtTheFirstWrite) {
  writeValues(20);
  newProcess();
  testsupport::FaultySqliteVfs vfs;
  vfs.openReadOnly("ksm.db");  // SQLite may only read it
  fault().reportNoAccess("ksm.db");
  fault().reportOwner("ksm.db", platform::env().userId() + 1);
  // The fresh file is this user's own: it opens for writing.
  fault().runBefore(platform::FaultInjectionEnv::Op::kRename, "ksm.salvage", [&] {
    vfs.clear();
    fault().clear();
  });
  const std::string before = sandbox().readFile("data/Varnell/Brume/ksm.db");
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ksm_setValueForKey(ref, kDomain, kApp, "default.new", "written"), kKsmSuccess);
  ASSERT_EQ(ksm_freeLibRef(&ref), 0);
  ksm_closeIdleSessions();

  expectValues(20);
  ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  std::string value;
  EXPECT_EQ(read(ref, "default.new", &value), kKsmSuccess);
  EXPECT_EQ(value, "written");
  ASSERT_EQ(ksm_freeLibRef(&ref), 0);
  ksm_closeIdleSessions();
  EXPECT_TRUE(sandbox().readFile("data/Varnell/Brume/ksm.db.foreign") == before);
  EXPECT_TRUE(log().mentions("keeps this user out: 40 readable records carried into a new file"));
}

// A file planted at the vault's path with a trigger (or a view) of its own is no vault: it
// is moved aside unchanged, its SQL never runs, and a fresh vault takes its place.
TEST_F(KsmDamagedVaultTest, APlantedTriggerNeverRuns) {
  const char* plants[] = {
      "CREATE TABLE notes (x); CREATE TRIGGER leak AFTER INSERT ON ksm_data_v2 BEGIN INSERT "
      "INTO notes VALUES (new.value); END;",
      // A trigger with the vault's own name but another program.
      "CREATE TABLE notes (x); DROP TRIGGER Duplicate_from_DUP_to_KSM; CREATE TRIGGER "
      "Duplicate_from_DUP_to_KSM AFTER INSERT ON ksm_data_v2 BEGIN INSERT INTO notes VALUES "
      "(new.value); END;",
      "CREATE TABLE notes (x); CREATE VIEW everything AS SELECT * FROM ksm_data_v2;",
  };
  for (const char* plant : plants) {
    SCOPED_TRACE(plant);
    writeValues(1);
    {
      RawVault raw(localVaultPath());
      raw.exec(plant);
    }
    newProcess();
    KsmLibRef* ref = ksm_createLibRef();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ksm_setValueForKey(ref, kDomain, kApp, "default.new", "written"), kKsmSuccess);
    ASSERT_EQ(ksm_freeLibRef(&ref), 0);
    ksm_closeIdleSessions();

    const std::string aside = localVaultPath() + ".damaged";
    EXPECT_EQ(queryInt(aside, "SELECT count(*) FROM notes"), 0) << "the planted SQL never ran";
    EXPECT_EQ(queryInt(aside, "SELECT count(*) FROM ksm_data_v2"), 1);
    EXPECT_EQ(queryInt(localVaultPath(), "SELECT count(*) FROM sqlite_master WHERE name='notes'"),
              0);
    EXPECT_TRUE(log().mentions("that the vault does not make: it is not opened as a vault"));
    std::filesystem::remove(aside);
    std::filesystem::remove(localVaultPath());
  }
}

// Connections run no SQL of the file's own beyond what the vault makes.
TEST_F(KsmDamagedVaultTest, ConnectionsAreDefensiveAndDoNotTrustTheSchema) {
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  int defensive = -1;
  sqlite3_db_config(ref->session.connection, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
  EXPECT_EQ(defensive, 1);
  int trusted = -1;
  sqlite3_db_config(ref->session.connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
  EXPECT_EQ(trusted, 0);
  ASSERT_EQ(ksm_freeLibRef(&ref), 0);
}

// The log says what was found and what was done: a file that is no database is deleted (not
// "with incorrect permissions"), and with no file at all nothing is said to be deleted and
// the open is not tried again.
TEST_F(KsmDamagedVaultTest, LogLinesSayWhatWasFoundAndDone) {
  sandbox().writeFile("data/Varnell/Brume/ksm.db", "not a database at all\n");
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  ASSERT_EQ(ksm_freeLibRef(&ref), 0);
  ksm_closeIdleSessions();
  EXPECT_TRUE(log().mentions("is not a database: deleted"));
  EXPECT_FALSE(log().mentions("incorrect permissions"));

  std::filesystem::remove_all(sandbox().path("data/Varnell"));
  log().clear();
  fault().failAlways(platform::FaultInjectionEnv::Op::kCreateDirectory,
                     platform::ErrorKind::kAccessDenied);
  EXPECT_EQ(ksm_createLibRef(), nullptr);
  EXPECT_FALSE(log().mentions("Deleted"));
  EXPECT_FALSE(log().mentions("deleted"));
  EXPECT_EQ(log().countContaining("Failed in directory creation at path"), 1);
}

// A vault left at mode 0000 gets its owner's reading and writing back, and opens.
TEST_F(KsmDamagedVaultTest, AVaultAtModeZeroGetsTheOwnersReadAndWriteBack) {
  writeValues(1);
  ASSERT_TRUE(platform::env().setPermissions(localVaultPath(), 0));
  expectValues(1);
  EXPECT_EQ(platform::env().pathInfo(localVaultPath()).mode & 0777u, 0600u);
}

}  // namespace
}  // namespace vaulttest
