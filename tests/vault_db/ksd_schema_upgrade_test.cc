// Files left by older writers: the legacy table alone (upgraded, every readable record
// copied under the current key), and an earlier upgrade without metadata.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

#include "support/vault_support.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_schema_sql.h"

namespace {

using namespace vaultsupport;
using VfsOp = testsupport::FaultySqliteVfs::Op;

const String kKey1 = testKey('1');
const String kKey2 = testKey('2');
const String kU0 = testKey('a');
const String kU1 = testKey('b');
const String kUnknownKey = testKey('z');
const std::string kCopyStarts =
    "30 KSM: Initiating duplication of entries from ksm_data to ksm_data_v2";
const std::string kVersionCurrent =
    "30 KSM: Schema version and schema compatibility version are same or greater than current\n";

class KsdSchemaUpgradeTest : public VaultSandboxTest {
 protected:
  KsdSchemaUpgradeTest() {
    std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
    setVaultKeys({kKey1, kKey2, {kU0, kU1}, testKey('d')});
  }

  void makeLegacyFile(const std::vector<Row>& rows) {
    execSql(dbPath(), kKsdCreateLegacyTable);
    for (const Row& row : rows) insertRow(dbPath(), "ksm_data", row);
  }
  void expectCurrentSchema() {
    EXPECT_EQ(schemaNames(dbPath()),
              (std::vector<std::string>{"Delete_from_KSM_for_DUP", "Duplicate_from_DUP_to_KSM",
                                        "ksm_data", "ksm_data_v2", "ksm_meta"}));
    EXPECT_EQ(tableValue(dbPath(), "ksm_meta", "schema_version"), "1");
    EXPECT_EQ(tableValue(dbPath(), "ksm_meta", "schema_compatibility_version"), "1");
  }
};

TEST_F(KsdSchemaUpgradeTest, LegacyRecordsAreCopiedUnderTheCurrentKey) {
  struct Legacy {
    const char* key;
    String underKey;
    const char* plain;
  };
  const Legacy legacy[] = {
      {"a-underKey1", kKey1, "first value"},
      {"b-underU1", kU1, "second value"},
      {"c-underKey2", kKey2, "third value"},
      {"d-quoted'\"key", kKey1, "it's \"quoted\" %_"},
      {"e-noKeyOpensIt", kUnknownKey, "lost value"},
  };
  std::vector<Row> rows;
  for (const Legacy& l : legacy)
    rows.push_back({"dom", "sub", l.key, encryptUnder(l.underKey, l.plain)});
  makeLegacyFile(rows);

  KsdSession session;
  ASSERT_EQ(openVault(session, /*createIfMissing=*/false), kKsdSuccess);
  expectCurrentSchema();
  EXPECT_TRUE(log().contains(kCopyStarts));
  EXPECT_TRUE(log().contains(
      "30 KSM: 1 of 5 records of ksm_data were not copied to ksm_data_v2 and stay in ksm_data "
      "only"));

  const std::vector<Row> current = readRows(dbPath(), "ksm_data_v2");
  const std::vector<Row> mirrored = readRows(dbPath(), "ksm_data");
  ASSERT_EQ(current.size(), 4u);
  ASSERT_EQ(mirrored.size(), 5u);
  const String key2 = vaultKeys().key2;
  for (size_t i = 0; i < current.size(); ++i) {
    SCOPED_TRACE(legacy[i].key);
    EXPECT_EQ(current[i].key, legacy[i].key);
    EXPECT_EQ(decryptUnder(key2, current[i].value), std::optional<std::string>(legacy[i].plain));
    EXPECT_EQ(mirrored[i], current[i]) << "the legacy copy is rewritten through the trigger";
  }
  EXPECT_EQ(mirrored[4], rows[4]) << "a record no key opens stays as it was written";

  // The upgraded file opens again, as a current file.
  log().clear();
  KsdSession again;
  EXPECT_EQ(openVault(again, false), kKsdSuccess);
  EXPECT_TRUE(log().contains(kVersionCurrent));
  EXPECT_FALSE(log().contains(kCopyStarts));
}

TEST_F(KsdSchemaUpgradeTest, EmptyLegacyTableIsUpgraded) {
  makeLegacyFile({});
  KsdSession session;
  ASSERT_EQ(openVault(session, false), kKsdSuccess);
  expectCurrentSchema();
  EXPECT_TRUE(log().contains(kCopyStarts));
  EXPECT_EQ(log().countContaining("were not copied"), 0);
}

// An earlier upgrade made the current table and the triggers, copied what it could, and
// wrote no metadata: the file opens, gains ksm_meta, and its records stay as they are.
TEST_F(KsdSchemaUpgradeTest, EarlierUpgradeWithoutMetadataOpens) {
  const Row copied{"dom", "sub", "copied", encryptUnder(kKey2, "copied value")};
  const Row leftBehind{"dom", "sub", "leftBehind", encryptUnder(kKey1, "older value")};
  execSql(dbPath(), std::string(kKsdCreateLegacyTable) + kKsdCreateCurrentTable +
                        kKsdCreateMirrorTrigger + kKsdCreateDeleteTrigger);
  insertRow(dbPath(), "ksm_data_v2", copied);
  insertRow(dbPath(), "ksm_data", leftBehind);

  KsdSession session;
  ASSERT_EQ(openVault(session, false), kKsdSuccess);
  expectCurrentSchema();
  EXPECT_EQ(readRows(dbPath(), "ksm_data_v2"), std::vector<Row>{copied});
  EXPECT_EQ(readRows(dbPath(), "ksm_data"), (std::vector<Row>{copied, leftBehind}));
  EXPECT_TRUE(log().contains(kVersionCurrent));
}

// The upgrade's commit fails; the user table that would follow must not turn the open
// into a success.
TEST_F(KsdSchemaUpgradeTest, FailedUpgradeIsNotHiddenByTheUserTable) {
  makeLegacyFile({{"dom", "sub", "key", encryptUnder(kKey1, "value")}});
  const std::string before = fileBytes(dbPath());
  vfs().failNth(VfsOp::kSync, 1, SQLITE_IOERR_FSYNC, "ksm.db");
  KsdSession session;
  EXPECT_EQ(openVault(session, false, /*userIdentityEnabled=*/true), kKsdErrIO);
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_EQ(fileBytes(dbPath()), before);

  vfs().clear();
  ASSERT_EQ(openVault(session, false, true), kKsdSuccess);
  EXPECT_EQ(readRows(dbPath(), "ksm_data_v2").size(), 1u);
  EXPECT_EQ(queryColumn(dbPath(), "SELECT count(*) FROM sqlite_master WHERE name = 'ksm_user'"),
            std::vector<std::string>{"1"});
}

// The copy is part of the upgrade's one transaction: a failure anywhere in it (here a
// flush to the device, at each place in turn) leaves the file as it was, so that the next
// open copies every record. A copy committed record by record would have kept the current
// table, with the records after the failure missing from it for good.
TEST_F(KsdSchemaUpgradeTest, AnUpgradeStoppedPartWayIsDoneWholeByTheNextOpen) {
  std::vector<Row> rows;
  for (int i = 0; i < 12; ++i) {
    rows.push_back({"dom", "sub", std::string("key-") + static_cast<char>('a' + i),
                    encryptUnder(i % 2 ? kKey1 : kU1, "value " + std::to_string(i))});
  }
  for (int failingSync = 1; failingSync <= 12; ++failingSync) {
    SCOPED_TRACE(failingSync);
    std::remove(dbPath().c_str());
    makeLegacyFile(rows);
    vfs().failNth(VfsOp::kSync, failingSync, SQLITE_IOERR_FSYNC, "ksm.db");
    {
      KsdSession session;
      const KsdStatus status = openVault(session, false);
      EXPECT_TRUE(status == kKsdSuccess || status == kKsdErrIO) << status;
      if (status != kKsdSuccess) {
        EXPECT_EQ(schemaNames(dbPath()), std::vector<std::string>{"ksm_data"});
      }
    }
    vfs().clear();
    KsdSession session;
    ASSERT_EQ(openVault(session, false), kKsdSuccess);
    const std::vector<Row> current = readRows(dbPath(), "ksm_data_v2");
    ASSERT_EQ(current.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(decryptUnder(vaultKeys().key2, current[i].value),
                std::optional<std::string>("value " + std::to_string(i)));
    }
  }
}

}  // namespace
