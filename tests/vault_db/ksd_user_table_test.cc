// The user key table: the seeds of the machine where a roaming file was first used,
// saved as soon as the table exists and never replaced, the keys read back from them, the
// handler that encrypts them, and seeds that must never be stored or logged.
#include "vault/db/ksd_user_table.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <atomic>

#include <filesystem>
#include <functional>

#include "crypto/crypt_engine.h"
#include "support/table_rows.h"
#include "support/vault_support.h"
#include "vault/db/ksd_schema_sql.h"

namespace {

using namespace vaultsupport;

constexpr char kSerialA[] = "WD-FIXED-0002";  // the last fixed disk of the default machine
const std::string kNoRows = "30 KSM: OutKey size less than 1 in ksd_getUserKeys";

String machineSignatureKey() {
  String key;
  EXPECT_TRUE(CryptEngine().generateMachineSignatureKey(key, /*rawSignature=*/false));
  return key;
}

class KsdUserTableTest : public VaultSandboxTest {
 protected:
  std::string seed(const char* key) { return tableValue(dbPath(), "ksm_user", key); }
  std::optional<std::string> plainSeed(const char* key) {
    return decryptUnder(userKeyOf(kUserName), seed(key));
  }
  KsdStatus readUserKeys(std::vector<String>& keys) {
    KsdSession session;  // a new handle: nothing read yet
    EXPECT_EQ(openVault(session, false, true), kKsdSuccess);
    return ksd_getUserKeys(session, keys);
  }
  // Another machine, seen by a new process.
  void moveToAnotherMachine() {
    MachineFacts other;
    other.mac = "02:00:00:00:00:99";
    other.boardSerial = "OTHER-BOARD";
    other.disks = {{"sda", "OTHER-DISK"}};
    buildMachine(other);
    resetProcessState();
  }
};

// However the file comes to have ksm_user, its first open with per-user identity writes
// this machine's seeds.
struct SeedCase {
  const char* name;
  std::function<void(VaultSandboxTest&, const std::string& path)> make;
};
void PrintTo(const SeedCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const SeedCase kSeedCases[] = {
    {"NewFile", [](VaultSandboxTest&, const std::string&) {}},
    {"CurrentFileWithoutUserTable",
     [](VaultSandboxTest&, const std::string& path) {
       KsdSession session;
       EXPECT_EQ(ksd_initDbWithPath(session, path, true), kKsdSuccess);
     }},
    {"LegacyFile",
     [](VaultSandboxTest&, const std::string& path) { execSql(path, kKsdCreateLegacyTable); }},
};

class KsdUserSeedTest : public KsdUserTableTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(KsdUserSeedTest, SeedsAreSavedWhenTheUserTableIsMade) {
  GetParam().make(*this, dbPath());
  KsdSession session;
  ASSERT_EQ(openVault(session, true, /*userIdentityEnabled=*/true), kKsdSuccess);
  EXPECT_EQ(queryColumn(dbPath(), "SELECT key FROM ksm_user ORDER BY key"),
            (std::vector<std::string>{"UIDA", "UIDB"}));
  EXPECT_EQ(plainSeed("UIDA"), std::optional<std::string>(kSerialA));
  EXPECT_EQ(plainSeed("UIDB"), std::optional<std::string>(kDefaultMachineSignature));
}

INSTANTIATE_TEST_SUITE_P(File, KsdUserSeedTest, ::testing::ValuesIn(kSeedCases),
                         testsupport::kRowName);

// A roaming file made on machine A and opened on machine B keeps A's seeds, so that B
// derives A's keys and reads A's values.
TEST_F(KsdUserTableTest, FileKeepsTheKeysOfTheMachineItWasMadeOn) {
  const String key1OfA = userKeyOf(kSerialA);
  const String key2OfA = machineSignatureKey();
  {
    KsdSession session;
    ASSERT_EQ(openVault(session, true, true), kKsdSuccess);
  }
  const std::string seedA = seed("UIDA"), seedB = seed("UIDB");

  moveToAnotherMachine();
  ASSERT_NE(machineSignatureKey(), key2OfA);
  for (int open = 0; open < 2; ++open) {
    KsdSession session;
    ASSERT_EQ(openVault(session, false, true), kKsdSuccess);
  }
  EXPECT_EQ(seed("UIDA"), seedA);
  EXPECT_EQ(seed("UIDB"), seedB);

  std::vector<String> keys;
  ASSERT_EQ(readUserKeys(keys), kKsdSuccess);
  EXPECT_EQ(keys, (std::vector<String>{key1OfA, key2OfA}));
}

// The keys read back are those the machine derives directly, whatever its disk serial
// holds: a serial beyond ASCII (É, €) must come back as it was.
TEST_F(KsdUserTableTest, SeedOfASerialBeyondAsciiGivesTheSameKey1) {
  MachineFacts facts;
  facts.disks = {{"sda",
                  "S\xC3\x89RIE-\xE2\x82\xAC"
                  "1"}};
  buildMachine(facts);
  String key1;
  ASSERT_TRUE(CryptEngine().generateUserKey(u"S\u00C9RIE-\u20AC1", key1));
  {
    KsdSession session;
    ASSERT_EQ(openVault(session, true, true), kKsdSuccess);
  }
  std::vector<String> keys;
  ASSERT_EQ(readUserKeys(keys), kKsdSuccess);
  EXPECT_EQ(keys, (std::vector<String>{key1, machineSignatureKey()}));
}

TEST_F(KsdUserTableTest, EmptyUserTableGivesNoKeys) {
  KsdSession session;
  ASSERT_EQ(openVault(session, true, true), kKsdSuccess);
  execSql(dbPath(), "DELETE FROM ksm_user");
  std::vector<String> keys = {"untouched"};
  EXPECT_EQ(ksd_getUserKeys(session, keys), kKsdErrNotFound);
  EXPECT_TRUE(log().contains(kNoRows));
  EXPECT_EQ(keys, std::vector<String>{"untouched"});
}

// A seed that no longer decrypts gives no key, rather than a key of the user name alone.
TEST_F(KsdUserTableTest, SeedThatDoesNotDecryptIsSkipped) {
  {
    KsdSession session;
    ASSERT_EQ(openVault(session, true, true), kKsdSuccess);
  }
  const std::string otherUsersSeed = encryptUnder(testKey('o'), kSerialA);
  execSql(dbPath(), "UPDATE ksm_user SET value = '" + otherUsersSeed + "' WHERE key = 'UIDA'");
  std::vector<String> keys;
  ASSERT_EQ(readUserKeys(keys), kKsdSuccess);
  EXPECT_EQ(keys, (std::vector<String>{"", machineSignatureKey()}));

  // Another user: neither seed decrypts.
  env().setUserName("bob");
  UserTableDataHandler::resetForTesting();
  resetVaultCryptSettingsForTesting();
  keys.clear();
  EXPECT_EQ(readUserKeys(keys), kKsdErrNotFound);
  EXPECT_TRUE(keys.empty());
}

TEST_F(KsdUserTableTest, OnlySeedsOfThisMachinesHardwareAreSaved) {
  const struct {
    const char* name;
    std::function<void(MachineFacts&)> change;
    std::vector<std::string> rows;
    const char* missingLine;
  } cases[] = {
      {"no fixed disk",
       [](MachineFacts& f) { f.disks = {}; },
       {"UIDB"},
       "40 KSM: Failed in key1 generation"},
      {"only a USB disk",
       [](MachineFacts& f) {
         f.disks = {{"sdc", "USB-1", std::nullopt, /*usb=*/true}};
       },
       {"UIDB"},
       "40 KSM: Failed in key1 generation"},
      {"machine that does not answer",
       [](MachineFacts& f) { f.answers = false; },
       {},
       "40 KSM: Machine signature is not from this machine's hardware, not saving it as user "
       "key 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MachineFacts facts;
    c.change(facts);
    buildMachine(facts);
    resetProcessState();
    log().clear();
    std::filesystem::remove(dbPath());
    KsdSession session;
    ASSERT_EQ(openVault(session, true, true), kKsdSuccess);
    EXPECT_EQ(queryColumn(dbPath(), "SELECT key FROM ksm_user ORDER BY key"), c.rows);
    EXPECT_TRUE(log().contains(c.missingLine));
  }
}

TEST_F(KsdUserTableTest, StatementKeysAreAtMost25Characters) {
  UserTableDataHandler* handler = UserTableDataHandler::instance();
  ASSERT_NE(handler, nullptr);
  const std::string longest(25, 'K'), tooLong(26, 'K');
  String sql;
  std::vector<String> values;
  ASSERT_TRUE(handler->generateSql(longest, "seed", sql, values));
  EXPECT_EQ(sql, "INSERT OR IGNORE INTO ksm_user (key, value) VALUES (?, ?)");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], longest);
  EXPECT_EQ(decryptUnder(userKeyOf(kUserName), values[1]), std::optional<std::string>("seed"));

  log().clear();
  EXPECT_FALSE(handler->generateSql(tooLong, "seed", sql, values));
  EXPECT_FALSE(handler->generateSql("", "seed", sql, values));
  EXPECT_FALSE(handler->generateSql("UIDA", "", sql, values));
  EXPECT_EQ(
      log().lines(),
      (std::vector<std::string>{
          "50 KSM_USER_DATA_HANDLER: Key Length longer than allowed for user table for " + tooLong,
          "40 KSM_USER_DATA_HANDLER: Generate SQL called with empty key",
          "40 KSM_USER_DATA_HANDLER: User Data encrypt called with invalid string",
          "50 KSM_USER_DATA_HANDLER: Skipping creating sql string since encryption failed"}));
}

TEST_F(KsdUserTableTest, HandlerIsCreatedOnceForFirstCallersAtOnce) {
  UserTableDataHandler* seen[8] = {};
  runAtOnce(8, [&](int i) { seen[i] = UserTableDataHandler::instance(); });
  ASSERT_NE(seen[0], nullptr);
  for (UserTableDataHandler* handler : seen) EXPECT_EQ(handler, seen[0]);
  EXPECT_EQ(log().count("20 KSM_USER_DATA_HANDLER: Succesfully created instance of User Table "
                        "Data Handler, User Key generated"),
            1);
}

// The handler's one engine is used by every thread that opens a vault: seeds encrypted and
// decrypted on several threads at once all come back as they went in.
TEST_F(KsdUserTableTest, TheHandlerServesSeveralThreadsAtOnce) {
  UserTableDataHandler* handler = UserTableDataHandler::instance();
  ASSERT_NE(handler, nullptr);
  std::atomic<int> wrong{0};
  runAtOnce(8, [&](int thread) {
    for (int i = 0; i < 200; ++i) {
      const std::string seed = "seed-" + std::to_string(thread) + "-" + std::to_string(i);
      String sql, plain;
      std::vector<String> values;
      if (!handler->generateSql(kKsdUserKeyA, seed, sql, values) || values.size() != 2 ||
          !handler->decrypt(values[1], plain) || plain != seed) {
        ++wrong;
      }
    }
  });
  EXPECT_EQ(wrong, 0);
}

TEST_F(KsdUserTableTest, FailedHandlerCreationIsTriedAgain) {
  setVaultSetting(kKeyDerivationTextValue, "not usable");
  EXPECT_EQ(UserTableDataHandler::instance(), nullptr);
  EXPECT_TRUE(
      log().contains("50 KSM_USER_DATA_HANDLER: Error creating UserTableDataHandler "
                     "instance as generateUserKey failed"));
  KsdSession session;
  std::vector<String> keys;
  EXPECT_EQ(ksd_getUserKeys(session, keys), kKsdErrFailed);
  EXPECT_TRUE(
      log().contains("50 KSM: Unable to get UserTableDataHandler instance in ksd_getUserKeys"));

  setVaultSetting(kKeyDerivationTextValue, kBuiltInKeyDerivationText);
  EXPECT_NE(UserTableDataHandler::instance(), nullptr);
}

// Neither a seed nor its stored form reaches the log, also when saving or reading fails.
TEST_F(KsdUserTableTest, NoLogLineHoldsASeed) {
  {
    KsdSession session;
    ASSERT_EQ(openVault(session, true, true), kKsdSuccess);
  }
  const std::string storedA = seed("UIDA"), storedB = seed("UIDB");
  std::vector<String> keys;
  ASSERT_EQ(readUserKeys(keys), kKsdSuccess);
  // A save that fails in the statement, and reads that fail to decrypt.
  execSql(dbPath(), "DELETE FROM ksm_user");
  vfs().openReadOnly("ksm.db");
  {
    KsdSession session;
    EXPECT_EQ(openVault(session, false, true), kKsdSuccess);
  }
  vfs().clear();
  EXPECT_GE(log().countContaining("Sql Query Failed INSERT OR IGNORE INTO ksm_user"), 1);
  execSql(dbPath(),
          "INSERT INTO ksm_user VALUES ('UIDA', '" + storedA + "'), ('UIDB', '" + storedB + "')");
  env().setUserName("bob");
  UserTableDataHandler::resetForTesting();
  EXPECT_EQ(readUserKeys(keys), kKsdErrNotFound);

  const std::vector<std::string> lines = log().lines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    for (const std::string& secret : {std::string(kSerialA), std::string("WD-FIXED-0001"),
                                      std::string(kDefaultMachineSignature), storedA, storedB}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

}  // namespace
