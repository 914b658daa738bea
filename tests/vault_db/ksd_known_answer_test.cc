// What the vault stores, across the layers: on a fake machine with its own derivation
// settings, the stored value and seed equal the reference computation of
// tests/support/crypto_reference.h, and literal answers computed once by a separate script
// (the same steps with another cryptography library) pin the stored form.
#include <gtest/gtest.h>

#include "crypto/vault_crypt_settings.h"
#include "support/crypto_reference.h"
#include "support/vault_support.h"
#include "vault/db/ksd_crypt_tries.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_records.h"

namespace {

using namespace vaultsupport;
using testsupport::referenceAesCbc;
using testsupport::referenceUserKey;
using testsupport::toHexUpper;

constexpr char kDerivationText[] = "abcdefghijklmnopqrstuvwx";
constexpr char kDefaultKeyNumber[] = "2147483647";
constexpr char kIv = '7';
constexpr char kPlain[] = "known answer";

class KsdKnownAnswerTest : public VaultSandboxTest {
 protected:
  KsdKnownAnswerTest() {
    setVaultSetting(kKeyDerivationTextValue, kDerivationText);
    setVaultSetting(kDefaultKeyNumberValue, kDefaultKeyNumber);
    setVaultSetting(kIvCharacterValue, std::string(1, kIv));
  }

  // The value as ksd_setValueWithFields(ksd_tryEncrypting(plain)) leaves it in both tables.
  std::string storedValue() {
    KsdSession session;
    EXPECT_EQ(openVault(session), kKsdSuccess);
    String cipher;
    EXPECT_EQ(ksd_tryEncrypting(kPlain, cipher), kKsdSuccess);
    EXPECT_EQ(ksd_setValueWithFields(session, "dom", "sub", "key", cipher), kKsdSuccess);
    const std::vector<Row> current = readRows(dbPath(), "ksm_data_v2");
    EXPECT_EQ(readRows(dbPath(), "ksm_data"), current);
    return current.size() == 1 ? current[0].value : std::string();
  }
};

TEST_F(KsdKnownAnswerTest, ValueIsEncryptedWithTheMachineSignatureKey) {
  fillKeySet();
  const std::string key2 =
      referenceUserKey(kDefaultMachineSignature, kUserName, kDerivationText, kIv);
  ASSERT_EQ(vaultKeys().key2, key2);
  const std::string stored = storedValue();
  EXPECT_EQ(stored, toHexUpper(referenceAesCbc(key2, kPlain, kIv)));
  EXPECT_EQ(toHexUpper(key2), "0D7006727177700670700377070F0007700407077105010D047B737271710572");
  EXPECT_EQ(stored, "1E7E5C8E3FCA758B1C2FA4C58B9E3459");
}

TEST_F(KsdKnownAnswerTest, ValueWithoutSignatureKeyIsEncryptedWithTheDefaultKey) {
  MachineFacts facts;
  facts.answers = false;
  buildMachine(facts);
  fillKeySet();
  const std::string defaultKey =
      referenceUserKey(kDefaultKeyNumber, kUserName, kDerivationText, kIv);
  const std::string stored = storedValue();
  EXPECT_EQ(stored, toHexUpper(referenceAesCbc(defaultKey, kPlain, kIv)));
  EXPECT_EQ(stored, "63431D6C82D39CF6177DE01A03AF6714");
}

// The seed of key2 in the user key table: the raw signature under the user name's key.
TEST_F(KsdKnownAnswerTest, SeedIsEncryptedWithTheUserNameKey) {
  KsdSession session;
  ASSERT_EQ(openVault(session, true, /*userIdentityEnabled=*/true), kKsdSuccess);
  const std::string userKey = referenceUserKey(kUserName, kUserName, kDerivationText, kIv);
  const std::string stored = tableValue(dbPath(), "ksm_user", "UIDB");
  EXPECT_EQ(stored, toHexUpper(referenceAesCbc(userKey, kDefaultMachineSignature, kIv)));
  EXPECT_EQ(stored,
            "C24FADCD6CECED1052A91B4366956B6860869167D9EC7A7DA1BA7793288C11ED35250262C7DCC60A5D28"
            "9E5EBEE3A6B9");
}

}  // namespace
