// The vault's cipher settings: built-in defaults, valid overrides, malformed values.
#include "crypto/vault_crypt_settings.h"

#include <gtest/gtest.h>

#include "crypto_test_support.h"

namespace {

using VaultCryptSettingsTest = cryptotest::CryptoTest;

TEST_F(VaultCryptSettingsTest, BuiltInValuesWhenNothingIsSet) {
  const VaultCryptSettings settings = loadVaultCryptSettings();
  EXPECT_EQ(settings.keyDerivationText, "JCRwMDybphOPxzxbfVLMiGJr");
  EXPECT_EQ(settings.defaultKeyNumber, 1448966221);
  EXPECT_EQ(settings.ivCharacter, 'Q');
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(VaultCryptSettingsTest, ValidValuesAreUsed) {
  setVaultSetting("KeyDerivationText", "ZYXWVUTSRQPONMLKJIHGFEDC");
  setVaultSetting("DefaultKeyNumber", "1000000000");
  setVaultSetting("IvCharacter", " ");
  const VaultCryptSettings settings = loadVaultCryptSettings();
  EXPECT_EQ(settings.keyDerivationText, "ZYXWVUTSRQPONMLKJIHGFEDC");
  EXPECT_EQ(settings.defaultKeyNumber, 1000000000);
  EXPECT_EQ(settings.ivCharacter, ' ');
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(VaultCryptSettingsTest, MalformedValuesGiveTheBuiltInValueAndOneWarning) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"KeyDerivationText", "ABCDEFGHIJKLMNOPQRSTUVW"},    // 23 letters
      {"KeyDerivationText", "ABCDEFGHIJKLMNOPQRSTUVW1"},   // a digit
      {"KeyDerivationText", "ABCDEFGHIJKLMNOPQRSTUVWXY"},  // 25 letters
      {"KeyDerivationText", ""},
      {"DefaultKeyNumber", "123456789"},   // nine digits
      {"DefaultKeyNumber", "0123456789"},  // "%d" would give nine
      {"DefaultKeyNumber", "2147483648"},  // not a positive 32-bit number
      {"DefaultKeyNumber", "-147483648"},
      {"DefaultKeyNumber", "12345678 9"},
      {"IvCharacter", "ab"},
      {"IvCharacter", "\t"},
      {"IvCharacter", "\xc3\xa9"},
      {"IvCharacter", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = '" + c.text + "'");
    testsupport::Sandbox fresh;
    fresh.setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Brume\\Vault", c.name, c.text);
    log().clear();
    const VaultCryptSettings settings = loadVaultCryptSettings();
    EXPECT_EQ(settings.keyDerivationText, kBuiltInKeyDerivationText);
    EXPECT_EQ(settings.defaultKeyNumber, kBuiltInDefaultKeyNumber);
    EXPECT_EQ(settings.ivCharacter, kBuiltInIvCharacter);
    EXPECT_EQ(log().lines(),
              std::vector<std::string>{"40 CryptEngine: Ignoring malformed vault setting " +
                                       std::string(c.name) + "; the built-in value is used"});
  }
}

}  // namespace
