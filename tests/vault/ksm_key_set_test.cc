// Filling the process-wide key set: each member derived once, key3List without repeats,
// the user key table's keys with per-user identity, and what a machine that cannot give
// a key leaves empty.
#include "vault/ksm_key_set.h"

#include <gtest/gtest.h>

#include "crypto/crypt_engine.h"
#include "support/vault_support.h"
#include "vault/db/ksd_crypt_tries.h"
#include "vault/db/ksd_key_store.h"

namespace {

using namespace vaultsupport;

String machineSignatureKey() {
  String key;
  EXPECT_TRUE(CryptEngine().generateMachineSignatureKey(key, false));
  return key;
}

String defaultKey() {
  String key;
  EXPECT_TRUE(CryptEngine().generateDefaultKey(key));
  return key;
}

class KsmKeySetTest : public VaultSandboxTest {
 protected:
  // Fills the key set as a handle does: ksm_generateKeySet with a closed session.
  void generateKeySet(bool userIdentityEnabled = false) {
    KsdSession closed;
    ksm_generateKeySet(closed, userIdentityEnabled);
  }
};

TEST_F(KsmKeySetTest, EachKeyIsDerivedOnceAndKept) {
  const String key2 = machineSignatureKey();
  generateKeySet();
  MachineFacts changed;  // hardware changes in the process do not count until the next one
  changed.mac = "02:00:00:00:00:99";
  changed.disks = {{"sda", "OTHER-DISK"}};
  buildMachine(changed);
  generateKeySet();

  const VaultKeys keys = vaultKeys();
  EXPECT_EQ(keys.key1, userKeyOf("WD-FIXED-0002"));
  EXPECT_EQ(keys.key2, key2);
  EXPECT_EQ(keys.defaultKey, defaultKey());
  EXPECT_EQ(keys.key3List,
            (std::vector<String>{userKeyOf("WD-FIXED-0001"), userKeyOf("WD-FIXED-0002")}));
  EXPECT_EQ(log().count("10 KSM: key1 found"), 1);
  EXPECT_EQ(log().count("10 KSM: key2 found"), 1);
  EXPECT_EQ(log().count("10 KSM: key3 found"), 4) << "once per entry at each generation";
}

// With per-user identity the file's seeds give key1 and key2, also on another machine.
TEST_F(KsmKeySetTest, UserKeyTableGivesKey1AndKey2) {
  const String key1OfA = userKeyOf("WD-FIXED-0002");
  const String key2OfA = machineSignatureKey();
  {
    KsdSession session;
    ASSERT_EQ(openVault(session, true, /*userIdentityEnabled=*/true), kKsdSuccess);
  }
  MachineFacts other;
  other.mac = "02:00:00:00:00:99";
  other.boardSerial = "OTHER-BOARD";
  other.disks = {{"sda", "OTHER-DISK"}};
  buildMachine(other);
  resetProcessState();
  log().clear();

  KsdSession session;
  ASSERT_EQ(openVault(session, false, true), kKsdSuccess);
  ksm_generateKeySet(session, true);
  const VaultKeys keys = vaultKeys();
  EXPECT_EQ(keys.key1, key1OfA);
  EXPECT_EQ(keys.key2, key2OfA);
  EXPECT_EQ(keys.key3List, std::vector<String>{userKeyOf("OTHER-DISK")});
  EXPECT_TRUE(log().contains("10 KSM: Using Keys from user data table"));
  EXPECT_FALSE(log().contains("10 KSM: key1 found"));
  EXPECT_FALSE(log().contains("10 KSM: key2 found"));
}

TEST_F(KsmKeySetTest, NoFixedDiskLeavesKey1Empty) {
  MachineFacts facts;
  facts.disks = {{"sdc", "USB-1", std::nullopt, /*usb=*/true}};
  buildMachine(facts);
  generateKeySet();
  const VaultKeys keys = vaultKeys();
  EXPECT_EQ(keys.key1, "");
  EXPECT_EQ(keys.key2, machineSignatureKey());
  EXPECT_EQ(keys.key3List, std::vector<String>{userKeyOf("USB-1")});
  EXPECT_TRUE(log().contains("40 KSM: Failed in key1 generation"));
  EXPECT_TRUE(log().contains("40 CryptEngine: Failed in key1 generation"));
}

// A machine that does not answer gives no signature key: new values use the default key.
TEST_F(KsmKeySetTest, MachineWithoutSignatureEncryptsWithTheDefaultKey) {
  MachineFacts facts;
  facts.answers = false;
  buildMachine(facts);
  generateKeySet();
  const VaultKeys keys = vaultKeys();
  EXPECT_EQ(keys.key2, "");
  EXPECT_EQ(keys.defaultKey, defaultKey());
  EXPECT_TRUE(log().contains("50 CryptEngine: Failed in key2 generation"));

  String cipher;
  ASSERT_EQ(ksd_tryEncrypting("value", cipher), kKsdSuccess);
  EXPECT_EQ(decryptUnder(keys.defaultKey, cipher), std::optional<std::string>("value"));
}

TEST_F(KsmKeySetTest, UnusableSettingsDeriveNoKeyAtAll) {
  setVaultSetting(kKeyDerivationTextValue, "not usable");
  generateKeySet();
  generateKeySet(/*userIdentityEnabled=*/true);
  const VaultKeys keys = vaultKeys();
  EXPECT_EQ(keys.key1, "");
  EXPECT_EQ(keys.key2, "");
  EXPECT_TRUE(keys.key3List.empty());
  EXPECT_EQ(keys.defaultKey, "");
}

}  // namespace
