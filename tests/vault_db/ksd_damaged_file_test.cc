// Files that are damaged, files that only fail for a while, and the recovery that deletes
// and recreates a damaged file. Only a damaged file, or one whose own permissions keep
// the user out, is ever deleted; a file another process put at the path never is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>

#include "support/table_rows.h"
#include "support/vault_support.h"
#include "vault/db/ksd_records.h"
#include "vault/db/ksd_recovery.h"
#include "vault/db/ksd_schema_sql.h"

namespace {

using namespace vaultsupport;
using platform::ErrorKind;
using FaultOp = platform::FaultInjectionEnv::Op;
using VfsOp = testsupport::FaultySqliteVfs::Op;

const Row kRecord{"domain", "sub", "key", "CIPHER"};

std::string randomBytes(size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

class KsdDamagedFileTest : public VaultSandboxTest {
 protected:
  // A current vault holding kRecord; its bytes.
  std::string makeVault() {
    KsdSession session;
    EXPECT_EQ(openVault(session), kKsdSuccess);
    EXPECT_EQ(ksd_setValueWithFields(session, kRecord.domain, kRecord.subDomain, kRecord.key,
                                     kRecord.value),
              kKsdSuccess);
    EXPECT_EQ(ksd_closeSession(session), kKsdSuccess);
    return fileBytes(dbPath());
  }
  // A file as an older writer left it: ksm_data alone, holding kRecord.
  std::string makeLegacyFile() {
    execSql(dbPath(), kKsdCreateLegacyTable);
    insertRow(dbPath(), "ksm_data", kRecord);
    return fileBytes(dbPath());
  }
  void expectFreshVault() {
    EXPECT_EQ(schemaNames(dbPath()),
              (std::vector<std::string>{"Delete_from_KSM_for_DUP", "Duplicate_from_DUP_to_KSM",
                                        "ksm_data", "ksm_data_v2", "ksm_meta"}));
    EXPECT_TRUE(readRows(dbPath(), "ksm_data_v2").empty());
    EXPECT_TRUE(readRows(dbPath(), "ksm_data").empty());
  }
};

// ---- what the file holds before the open ----

struct DamageCase {
  const char* name;
  std::function<std::string(const std::string& vault)> content;
  KsdStatus expected;
  bool deleted;
};
void PrintTo(const DamageCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const DamageCase kDamageCases[] = {
    {"RandomBytes", [](const std::string&) { return randomBytes(8192); }, kKsdErrCorrupt, true},
    {"Text", [](const std::string&) { return std::string("not a database at all\n"); },
     kKsdErrCorrupt, true},
    {"DamagedHeader",
     [](const std::string& vault) { return std::string(16, 'X') + vault.substr(16); },
     kKsdErrCorrupt, true},
    {"TruncatedInsideTheHeader", [](const std::string& vault) { return vault.substr(0, 60); },
     kKsdErrCorrupt, true},
    {"TruncatedInsideTheFirstPage", [](const std::string& vault) { return vault.substr(0, 1000); },
     kKsdErrCorrupt, true},
    // The header still promises the pages that are gone.
    {"TruncatedAfterTheFirstPage", [](const std::string& vault) { return vault.substr(0, 4096); },
     kKsdErrCorrupt, true},
};

class KsdDamageTest : public KsdDamagedFileTest,
                      public ::testing::WithParamInterface<DamageCase> {};

TEST_P(KsdDamageTest, FileThatIsNoDatabaseIsDeleted) {
  const DamageCase& c = GetParam();
  writeBytes(dbPath(), c.content(makeVault()));
  const std::string before = fileBytes(dbPath());
  KsdSession session;
  EXPECT_EQ(openVault(session), c.expected);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_EQ(session.path, "");
  EXPECT_EQ(std::filesystem::exists(dbPath()), !c.deleted);
  if (!c.deleted) {
    EXPECT_EQ(fileBytes(dbPath()), before);
  }

  ASSERT_EQ(openVault(session), kKsdSuccess) << "the next open makes a fresh vault";
  expectFreshVault();
}

INSTANTIATE_TEST_SUITE_P(Content, KsdDamageTest, ::testing::ValuesIn(kDamageCases),
                         testsupport::kRowName);

TEST_F(KsdDamagedFileTest, EmptyFileIsAnEmptyDatabaseAndBecomesAVault) {
  writeBytes(dbPath(), "");
  KsdSession session;
  ASSERT_EQ(openVault(session, /*createIfMissing=*/false), kKsdSuccess);
  expectFreshVault();
}

TEST_F(KsdDamagedFileTest, DatabaseOfOtherTablesGainsTheVaultTables) {
  execSql(dbPath(), "CREATE TABLE notes (x); INSERT INTO notes VALUES ('kept')");
  KsdSession session;
  ASSERT_EQ(openVault(session, false), kKsdSuccess);
  EXPECT_EQ(schemaNames(dbPath()),
            (std::vector<std::string>{"Delete_from_KSM_for_DUP", "Duplicate_from_DUP_to_KSM",
                                      "ksm_data", "ksm_data_v2", "ksm_meta", "notes"}));
  EXPECT_EQ(queryColumn(dbPath(), "SELECT x FROM notes"), std::vector<std::string>{"kept"});
}

// ---- failures of the file that pass: the file stays exactly as it is ----

struct PassingFailureCase {
  const char* name;
  bool legacy;  // the open has to write (upgrade) rather than only read
  std::function<void(testsupport::FaultySqliteVfs&)> arm;
  KsdStatus expected;
};
void PrintTo(const PassingFailureCase& row, std::ostream* os) {
  testsupport::printRowName(row, os);
}

const PassingFailureCase kPassingFailures[] = {
    {"Busy", false, [](auto& vfs) { vfs.failAlways(VfsOp::kLock, SQLITE_BUSY, "ksm.db"); },
     kKsdErrBusy},
    {"LockIoError", false,
     [](auto& vfs) { vfs.failAlways(VfsOp::kLock, SQLITE_IOERR_LOCK, "ksm.db"); }, kKsdErrIO},
    {"ReadIoError", false,
     [](auto& vfs) { vfs.failAlways(VfsOp::kRead, SQLITE_IOERR_READ, "ksm.db"); }, kKsdErrIO},
    {"FileSizeIoError", false,
     [](auto& vfs) { vfs.failAlways(VfsOp::kFileSize, SQLITE_IOERR_FSTAT, "ksm.db"); }, kKsdErrIO},
    {"CannotOpen", false,
     [](auto& vfs) { vfs.failAlways(VfsOp::kOpen, SQLITE_CANTOPEN, "ksm.db"); }, kKsdErrAuth},
    {"UpgradeBusy", true, [](auto& vfs) { vfs.holdLockElsewhere("ksm.db"); }, kKsdErrBusy},
    {"UpgradeDiskFull", true,
     [](auto& vfs) { vfs.failAlways(VfsOp::kWrite, SQLITE_FULL, "ksm.db"); }, kKsdErrIO},
    // SQLite opened it read-only, but the file itself is writable: not the file's fault.
    {"UpgradeReadOnly", true, [](auto& vfs) { vfs.openReadOnly("ksm.db"); }, kKsdErrAuth},
};

class KsdPassingFailureTest : public KsdDamagedFileTest,
                              public ::testing::WithParamInterface<PassingFailureCase> {};

TEST_P(KsdPassingFailureTest, NeverDeletesTheFile) {
  const PassingFailureCase& c = GetParam();
  const std::string before = c.legacy ? makeLegacyFile() : makeVault();
  c.arm(vfs());
  KsdSession session;
  EXPECT_EQ(openVault(session), c.expected);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_EQ(fileBytes(dbPath()), before);

  vfs().clear();
  ASSERT_EQ(openVault(session), kKsdSuccess);
  EXPECT_EQ(readRows(dbPath(), "ksm_data"), std::vector<Row>{kRecord});
}

INSTANTIATE_TEST_SUITE_P(Failure, KsdPassingFailureTest, ::testing::ValuesIn(kPassingFailures),
                         testsupport::kRowName);

// SQLite cannot write the file, and the file's own rights are why (it is read-only, or
// they keep this user out): its records are carried into a fresh file and the old one is
// moved aside, never deleted.
TEST_F(KsdDamagedFileTest, FileWhoseRightsKeepTheUserOutIsMovedAsideWithItsRecordsCarried) {
  const std::function<void(platform::FaultInjectionEnv&)> causes[] = {
      [](auto& fault) { fault.reportReadOnly("ksm.db"); },
      [](auto& fault) { fault.reportNoAccess("ksm.db"); },
  };
  for (const auto& cause : causes) {
    const std::string before = makeLegacyFile();
    vfs().openReadOnly("ksm.db");
    cause(fault());
    fault().runBefore(FaultOp::kRename, "ksm.salvage", [this] {
      vfs().clear();
      fault().clear();
    });
    KsdSession session;
    EXPECT_EQ(openVault(session), kKsdSuccess);
    EXPECT_TRUE(fileBytes(dbPath() + ".foreign") == before) << "moved aside unchanged";
    EXPECT_EQ(readRows(dbPath(), "ksm_data"), std::vector<Row>{kRecord});
    EXPECT_EQ(readRows(dbPath(), "ksm_data_v2").size(), 0u) << "no key opens the test's value";
    EXPECT_TRUE(std::filesystem::exists(dbPath()));
    ASSERT_EQ(ksd_closeSession(session), kKsdSuccess);
    std::filesystem::remove(dbPath());
    std::filesystem::remove(dbPath() + ".foreign");
    vfs().clear();
    fault().clear();
  }
}

// Whether the file keeps the user out is asked of the file's rights, never judged by its
// owner: a file of another owner that this user may read and write, a transient failure,
// or rights that cannot be looked at leave the file exactly as it is.
TEST_F(KsdDamagedFileTest, FileThatDoesNotKeepTheUserOutIsNeverReplaced) {
  const struct {
    const char* name;
    std::function<void(testsupport::FaultySqliteVfs&, platform::FaultInjectionEnv&)> arm;
    KsdStatus expected;
    const char* line;
  } cases[] = {
      {"ReadOnlyOpenOfAForeignOwnersWritableFile",
       [](auto& vfs, auto& fault) {
         vfs.openReadOnly("ksm.db");
         fault.reportOwner("ksm.db", fault.userId() + 1);
       },
       kKsdErrAuth, "though its rights let this user read and write it: it is left as it is"},
      {"NoFreeDescriptorForAForeignOwnersFile",
       [](auto& vfs, auto& fault) {
         vfs.failAlways(VfsOp::kOpen, SQLITE_CANTOPEN, "ksm.db");
         fault.reportOwner("ksm.db", fault.userId() + 1);
       },
       kKsdErrAuth, "though its rights let this user read and write it: it is left as it is"},
      {"RightsThatCannotBeLookedAt",
       [](auto& vfs, auto& fault) {
         vfs.openReadOnly("ksm.db");
         fault.reportOwner("ksm.db", fault.userId() + 1);
         fault.failAlways(FaultOp::kMayReadAndWrite, ErrorKind::kAccessDenied, "ksm.db");
       },
       kKsdErrAuth, "The rights of ksm.db at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    const std::string before = makeLegacyFile();
    c.arm(vfs(), fault());
    KsdSession session;
    EXPECT_EQ(openVault(session), c.expected);
    EXPECT_EQ(fileBytes(dbPath()), before);
    EXPECT_FALSE(std::filesystem::exists(dbPath() + ".foreign"));
    EXPECT_EQ(log().countContaining(c.line), 1);
    vfs().clear();
    fault().clear();
    std::filesystem::remove(dbPath());
  }
}

// A file that answers damaged once, but whose check finds it sound, is never rewritten.
TEST_F(KsdDamagedFileTest, SoundFileThatFailedAsDamagedIsLeftAsItIs) {
  const std::string before = makeVault();
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    vfs().failNth(VfsOp::kRead, nth, SQLITE_CORRUPT, "ksm.db");
    KsdSession session;
    const KsdStatus status = openVault(session);
    EXPECT_TRUE(status == kKsdSuccess || status == kKsdErrCorrupt) << status;
    EXPECT_TRUE(fileBytes(dbPath()) == before) << "the file is unchanged";
    EXPECT_FALSE(std::filesystem::exists(dbPath() + ".damaged"));
    if (status == kKsdErrCorrupt) {
      EXPECT_TRUE(
          log().mentions("failed as damaged, but its check finds it sound: it is left as "
                         "it is"));
    }
    vfs().clear();
    ASSERT_EQ(ksd_closeSession(session), kKsdSuccess);
  }
}

// A damaged page of a table: what a scan of each table reads before it meets the damage is
// carried over, the other table whole, and the damaged file is kept beside the new one.
TEST_F(KsdDamagedFileTest, DamagedTablePageKeepsTheRowsThatStillRead) {
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  const std::string big(1500, 'V');  // two rows a page
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(ksd_setValueWithFields(session, "d", "s", "k" + std::to_string(100 + i), big),
              kKsdSuccess);
  }
  ASSERT_EQ(ksd_closeSession(session), kKsdSuccess);
  const int root = std::stoi(
      queryColumn(dbPath(), "SELECT rootpage FROM sqlite_master WHERE name='ksm_data_v2'")[0]);
  // The last leaf of the current table: the right-most child of its interior root page.
  std::string bytes = fileBytes(dbPath());
  const size_t rootAt = static_cast<size_t>(root - 1) * 4096;
  ASSERT_EQ(bytes[rootAt], 0x05) << "an interior table page";
  uint32_t leaf = 0;
  for (int i = 8; i < 12; ++i) leaf = (leaf << 8) | static_cast<unsigned char>(bytes[rootAt + i]);
  std::fill_n(bytes.begin() + static_cast<long>(leaf - 1) * 4096, 4096, '\xff');
  writeBytes(dbPath(), bytes);

  ASSERT_EQ(openVault(session), kKsdSuccess);
  KsmRecordList records;
  ASSERT_EQ(ksd_getRecordsWithFields(session, {"value"}, "", "", "", records, true),
            kKsdErrCorrupt);
  EXPECT_EQ(ksd_tryDBDeleteRecreate(session), kKsdSuccess);
  ASSERT_NE(session.connection, nullptr);
  ASSERT_EQ(ksd_closeSession(session), kKsdSuccess);

  EXPECT_TRUE(fileBytes(dbPath() + ".damaged") == bytes) << "kept as it was";
  const std::vector<Row> current = readRows(dbPath(), "ksm_data_v2");
  EXPECT_GT(current.size(), 30u);
  EXPECT_LT(current.size(), 40u);
  for (const Row& row : current) EXPECT_EQ(row.value, big);
  EXPECT_EQ(readRows(dbPath(), "ksm_data").size(), 40u);
  EXPECT_EQ(queryColumn(dbPath(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_FALSE(log().contains("Deleted corrupted ksm.db file successfully"));
}

// ---- recovery ----

TEST_F(KsdDamagedFileTest, DamagedFileIsDeletedAndRecreated) {
  makeVault();
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  writeBytes(dbPath(), randomBytes(4096));  // damaged in place, under the open session

  EXPECT_EQ(ksd_tryDBDeleteRecreate(session), kKsdSuccess);
  EXPECT_TRUE(
      log().contains("30 KSM: Deleted corrupted ksm.db file successfully in "
                     "ksd_tryDBDeleteRecreate"));
  ASSERT_NE(session.connection, nullptr);
  EXPECT_FALSE(session.recreatePending);
  expectFreshVault();
  EXPECT_EQ(ksd_testWithDummyRecord(session), kKsdSuccess);
  EXPECT_TRUE(readRows(dbPath(), "ksm_data_v2").empty()) << "the dummy record is gone again";
}

TEST_F(KsdDamagedFileTest, RefusedDeletionIsFinishedAtTheNextUse) {
  makeVault();
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  const std::string damaged = randomBytes(4096);
  writeBytes(dbPath(), damaged);
  fault().failAlways(FaultOp::kRemoveFile, ErrorKind::kAccessDenied, "ksm.db");

  EXPECT_NE(ksd_tryDBDeleteRecreate(session), kKsdSuccess);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_TRUE(session.recreatePending);
  EXPECT_EQ(fileBytes(dbPath()), damaged);
  EXPECT_TRUE(
      log().contains("30 KSM: Deletion of corrup ksm.db file failed in "
                     "ksd_tryDBDeleteRecreate - there might be other open handles"));

  fault().clear();
  EXPECT_EQ(ksd_consumeRecreatedDB(session), kKsdSuccess);
  EXPECT_NE(session.connection, nullptr);
  EXPECT_FALSE(session.recreatePending);
  expectFreshVault();
}

TEST_F(KsdDamagedFileTest, ConsumeWithNothingPendingDoesNothing) {
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  sqlite3* connection = session.connection;
  EXPECT_EQ(ksd_consumeRecreatedDB(session), kKsdSuccess);
  EXPECT_EQ(session.connection, connection);
  EXPECT_TRUE(log().contains(
      "10 KSM: Sqlite db is already properly initialized so ksd_consumeRecreatedDB is a no-op"));
}

TEST_F(KsdDamagedFileTest, RecreateOfASessionNeverOpenedIsRefused) {
  KsdSession session;
  EXPECT_EQ(ksd_tryDBDeleteRecreate(session), kKsdErrNotInitialized);
  EXPECT_TRUE(log().contains("40 KSM: KSM db is not initialized in ksd_tryDBDeleteRecreate"));
}

// Another process deleted the damaged file and made a new one while this session was
// open: recovery leaves the new file alone, and the next use opens it.
TEST_F(KsdDamagedFileTest, FileReplacedAtThePathIsNotDeleted) {
  makeVault();
  KsdSession session;
  ASSERT_EQ(openVault(session), kKsdSuccess);
  const std::string replacement = sandbox().path("data/replacement.db");
  execSql(replacement, kKsdCreateLegacyTable);
  insertRow(replacement, "ksm_data", {"other", "process", "key", "VALUE"});
  std::filesystem::rename(replacement, dbPath());
  const std::string replaced = fileBytes(dbPath());

  EXPECT_NE(ksd_tryDBDeleteRecreate(session), kKsdSuccess);
  EXPECT_EQ(fileBytes(dbPath()), replaced);
  EXPECT_TRUE(session.recreatePending);

  EXPECT_EQ(ksd_consumeRecreatedDB(session), kKsdSuccess);
  EXPECT_NE(session.connection, nullptr);
  EXPECT_EQ(readRows(dbPath(), "ksm_data"),
            (std::vector<Row>{{"other", "process", "key", "VALUE"}}));
}

}  // namespace
