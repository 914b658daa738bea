// The vault's cipher settings: built-in defaults, valid overrides, values that are
// malformed or cannot be read (no vault key at all), and the one read per process.
#include "crypto/vault_crypt_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/crypt_engine.h"
#include "crypto_test_support.h"

namespace {

using cryptotest::referenceUserKey;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

std::string malformedLine(const std::string& name) {
  return "40 CryptEngine: Vault setting " + name + " is malformed; no vault key is derived";
}

std::string unreadableLine(const std::string& name) {
  return "40 CryptEngine: Vault setting " + name + " cannot be read; no vault key is derived";
}

// A machine on which every derivation can succeed: a hardware signature and a USB disk.
class VaultCryptSettingsTest : public cryptotest::CryptoTest {
 protected:
  VaultCryptSettingsTest() {
    machine().setDmi("BOARD", "SYSTEM");
    machine().setCpuInfo("Example CPU");
    machine().addBlockDevice({"sdb", "USB-2", std::nullopt, /*usb=*/true});
  }

  void writeValidSettings() {
    writeVaultSetting("KeyDerivationText", "ZYXWVUTSRQPONMLKJIHGFEDC");
    writeVaultSetting("DefaultKeyNumber", "1000000000");
    writeVaultSetting("IvCharacter", " ");
  }

  // Every key derivation of a fresh engine refuses, and initialise finds no default key.
  void expectNoVaultKey() {
    CryptEngine engine;
    std::string key = "untouched";
    EXPECT_FALSE(engine.generateUserKey(u"SERIAL", key));
    EXPECT_FALSE(engine.generateDefaultKey(key));
    EXPECT_FALSE(engine.generateMachineSignatureKey(key, /*rawSignature=*/false));
    EXPECT_EQ(key, "untouched");
    std::vector<std::string> keys;
    EXPECT_FALSE(engine.generateKey3List(keys));
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(engine.initialise(""));
    EXPECT_TRUE(log().contains("40 CryptEngine: Failed in key generation"));
  }

  // The lines of the log equal to |line|.
  long count(const std::string& line) { return log().count(line); }
};

TEST_F(VaultCryptSettingsTest, BuiltInValuesWhenNothingIsSet) {
  const VaultCryptSettings settings = vaultCryptSettings();
  EXPECT_EQ(settings.keyDerivationText, "JCRwMDybphOPxzxbfVLMiGJr");
  EXPECT_EQ(settings.defaultKeyNumber, 1448966221);
  EXPECT_EQ(settings.ivCharacter, 'Q');
  EXPECT_TRUE(settings.usable);

  CryptEngine engine;
  std::string key;
  EXPECT_TRUE(engine.generateMachineSignatureKey(key, /*rawSignature=*/false));
  std::vector<std::string> keys;
  EXPECT_TRUE(engine.generateKey3List(keys));
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_TRUE(engine.initialise(""));
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(VaultCryptSettingsTest, ValidValuesAreUsed) {
  writeValidSettings();
  const VaultCryptSettings settings = vaultCryptSettings();
  EXPECT_EQ(settings.keyDerivationText, "ZYXWVUTSRQPONMLKJIHGFEDC");
  EXPECT_EQ(settings.defaultKeyNumber, 1000000000);
  EXPECT_EQ(settings.ivCharacter, ' ');
  EXPECT_TRUE(settings.usable);
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(VaultCryptSettingsTest, AMalformedValueDerivesNoKeyAndIsNamedOnce) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"KeyDerivationText", "ABCDEFGHIJKLMNOPQRSTUVW"},    // 23 letters
      {"KeyDerivationText", "ABCDEFGHIJKLMNOPQRSTUVW1"},   // a digit
      {"KeyDerivationText", "ABCDEFGHIJKLMNOPQRSTUVWXY"},  // 25 letters
      {"KeyDerivationText", std::string(300, 'A')},        // longer than a registry buffer
      {"KeyDerivationText", ""},
      {"DefaultKeyNumber", "123456789"},   // nine digits
      {"DefaultKeyNumber", "0123456789"},  // "%d" would give nine
      {"DefaultKeyNumber", "2147483648"},  // not a positive 32-bit number
      {"DefaultKeyNumber", "-147483648"},
      {"DefaultKeyNumber", "12345678 9"},
      {"IvCharacter", "ab"},
      {"IvCharacter", "\t"},
      {"IvCharacter", "\xc3\xa9"},
      {"IvCharacter", std::string(1, '\0')},
      {"IvCharacter", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = '" + c.text + "'");
    writeValidSettings();
    writeVaultSetting(c.name, c.text);
    resetVaultCryptSettingsForTesting();
    log().clear();

    EXPECT_FALSE(vaultCryptSettings().usable);
    // The line names the setting, never its text.
    EXPECT_EQ(log().lines(), std::vector<std::string>{malformedLine(c.name)});
    expectNoVaultKey();
    EXPECT_EQ(count(malformedLine(c.name)), 1);  // the engine did not read them again
  }
}

TEST_F(VaultCryptSettingsTest, AValueThatCannotBeReadDerivesNoKey) {
  for (const char* name : {"KeyDerivationText", "DefaultKeyNumber", "IvCharacter"}) {
    for (ErrorKind kind : {ErrorKind::kAccessDenied, ErrorKind::kIoError}) {
      SCOPED_TRACE(std::string(name) + " fails with kind " + std::to_string(int(kind)));
      writeValidSettings();
      fault().clear();
      fault().failAlways(Op::kReadRegistryValue, kind, name);
      resetVaultCryptSettingsForTesting();
      log().clear();

      EXPECT_FALSE(vaultCryptSettings().usable);
      EXPECT_EQ(log().lines(), std::vector<std::string>{unreadableLine(name)});
      expectNoVaultKey();
      EXPECT_EQ(count(unreadableLine(name)), 1);
    }
  }
}

TEST_F(VaultCryptSettingsTest, EachUnusableSettingIsNamed) {
  writeVaultSetting("KeyDerivationText", "short");
  writeVaultSetting("IvCharacter", "long");
  fault().failAlways(Op::kReadRegistryValue, ErrorKind::kAccessDenied, "DefaultKeyNumber");
  EXPECT_FALSE(vaultCryptSettings().usable);
  EXPECT_EQ(log().lines(), (std::vector<std::string>{malformedLine("KeyDerivationText"),
                                                     unreadableLine("DefaultKeyNumber"),
                                                     malformedLine("IvCharacter")}));
}

TEST_F(VaultCryptSettingsTest, OnlyAnAbsentValueGivesTheBuiltInOne) {
  // A read that reports "not found" is an absent value, whatever its file says.
  writeValidSettings();
  fault().failAlways(Op::kReadRegistryValue, ErrorKind::kNotFound, "KeyDerivationText");
  const VaultCryptSettings settings = vaultCryptSettings();
  EXPECT_TRUE(settings.usable);
  EXPECT_EQ(settings.keyDerivationText, kBuiltInKeyDerivationText);
  EXPECT_EQ(settings.defaultKeyNumber, 1000000000);
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(VaultCryptSettingsTest, ReadOncePerProcessUntilReset) {
  writeVaultSetting("IvCharacter", "7");
  CryptEngine first;
  std::string firstKey;
  ASSERT_TRUE(first.generateUserKey(u"SERIAL", firstKey));
  EXPECT_EQ(firstKey, referenceUserKey("SERIAL", "alice", kBuiltInKeyDerivationText, '7'));
  EXPECT_EQ(fault().callCount(Op::kReadRegistryValue), 3);

  // Later changes, good or bad, reach neither new engines nor the log.
  writeVaultSetting("KeyDerivationText", "abcdefghijklmnopqrstuvwx");
  writeVaultSetting("IvCharacter", "not one character");
  std::string key;
  ASSERT_TRUE(CryptEngine().generateUserKey(u"SERIAL", key));
  EXPECT_EQ(key, firstKey);
  EXPECT_EQ(fault().callCount(Op::kReadRegistryValue), 3);
  EXPECT_TRUE(log().lines().empty());

  // A reset reads them again; an engine built before keeps what it had.
  resetVaultCryptSettingsForTesting();
  EXPECT_FALSE(vaultCryptSettings().usable);
  EXPECT_EQ(log().lines(), std::vector<std::string>{malformedLine("IvCharacter")});
  ASSERT_TRUE(first.generateUserKey(u"SERIAL", key));
  EXPECT_EQ(key, firstKey);
}

TEST_F(VaultCryptSettingsTest, FirstCallersAtOnceReadAndWarnOnce) {
  writeVaultSetting("IvCharacter", "??");
  constexpr int kThreads = 8;
  bool derived[kThreads];
  cryptotest::runAtOnce(kThreads, [&derived](int thread) {
    std::string key;
    derived[thread] = CryptEngine().generateUserKey(u"SERIAL", key);
  });
  EXPECT_EQ(std::count(derived, derived + kThreads, true), 0);
  EXPECT_EQ(fault().callCount(Op::kReadRegistryValue), 3);
  EXPECT_EQ(log().lines(), std::vector<std::string>{malformedLine("IvCharacter")});
}

}  // namespace
