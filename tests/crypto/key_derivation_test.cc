// The vault key derivation: user-name mixing, the AES-192 step, the digest fold, and the
// keys built on it. Expected keys come from an independent step-by-step computation with
// the cryptography library, and a few are pinned as hex (computed once with openssl).
#include <gtest/gtest.h>

#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "crypto/key_mixing.h"
#include "crypto/machine_signature.h"
#include "crypto_test_support.h"

namespace {

using cryptotest::referenceUserKey;
using cryptotest::toHexUpper;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

std::string derive(const NativeString& input) {
  std::string key;
  EXPECT_TRUE(CryptEngine().generateUserKey(input, key));
  return key;
}

using KeyDerivationTest = cryptotest::CryptoTest;

TEST(KeyMixingTest, SwapAdjacentChars) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},       {"a", "a"},           {"ab", "ba"},
      {"abc", "bac"}, {"abcdef", "badcfe"}, {std::string("\0x", 2), std::string("x\0", 2)}};
  for (const auto& [in, out] : cases) EXPECT_EQ(swapAdjacentChars(in), out) << in;
}

TEST(KeyMixingTest, InterleaveHalves) {
  const struct {
    NativeString a, b, result;
  } cases[] = {
      {u"ABCD", u"wxyz", u"ABwxCDyz"}, {u"ABC", u"wxyz", u"AwxBCyz"},
      {u"", u"alice", u"alice"},       {u"S", u"", u"S"},
      {u"12345", u"bob", u"12b345ob"},
  };
  for (const auto& c : cases) EXPECT_EQ(interleaveHalves(c.a, c.b), c.result);
}

TEST_F(KeyDerivationTest, UserKeyMatchesTheStepByStepComputation) {
  for (const char* input : {"WD-WCC4N0123456", "  padded serial ", "x", "8000abcdEFGH1234"}) {
    SCOPED_TRACE(input);
    const NativeString wide(input, input + std::char_traits<char>::length(input));
    const std::string key = derive(wide);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key, referenceUserKey(input, "alice", kBuiltInKeyDerivationText, 'Q'));
  }
}

TEST_F(KeyDerivationTest, DerivedKeysArePinned) {
  // Computed once with openssl and a script of the same steps; zero bytes are part of them.
  EXPECT_EQ(toHexUpper(derive(u"WD-WCC4N0123456")),
            "03730C750877060300000A7600000572050F017209010674010A040404060107");
  EXPECT_EQ(toHexUpper(derive(u"h\u00e9llo w\u00f6rld")),
            "0007730E00737474740172050174020D00077577027004000F7273767D0A0409");
  std::string defaultKey;
  ASSERT_TRUE(CryptEngine().generateDefaultKey(defaultKey));
  EXPECT_EQ(toHexUpper(defaultKey),
            "7C7071720101057A0D040D76040071007C0C0301060206050E730302000F0475");
}

TEST_F(KeyDerivationTest, KeyDependsOnTheUserName) {
  const std::string aliceKey = derive(u"SERIAL");
  user().setUserName("bob");
  EXPECT_NE(derive(u"SERIAL"), aliceKey);
  EXPECT_EQ(derive(u"SERIAL"), referenceUserKey("SERIAL", "bob", kBuiltInKeyDerivationText, 'Q'));
}

TEST_F(KeyDerivationTest, DefaultKeyIsTheUserKeyOfTheDefaultNumber) {
  std::string defaultKey;
  ASSERT_TRUE(CryptEngine().generateDefaultKey(defaultKey));
  EXPECT_EQ(defaultKey, derive(u"1448966221"));
}

TEST_F(KeyDerivationTest, SettingsChangeTheDerivation) {
  setVaultSetting("KeyDerivationText", "abcdefghijklmnopqrstuvwx");
  setVaultSetting("IvCharacter", "7");
  setVaultSetting("DefaultKeyNumber", "2147483647");
  EXPECT_EQ(derive(u"SERIAL"),
            referenceUserKey("SERIAL", "alice", "abcdefghijklmnopqrstuvwx", '7'));
  std::string defaultKey;
  ASSERT_TRUE(CryptEngine().generateDefaultKey(defaultKey));
  EXPECT_EQ(defaultKey, referenceUserKey("2147483647", "alice", "abcdefghijklmnopqrstuvwx", '7'));
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(KeyDerivationTest, NoUserNameNoKey) {
  fault().failAlways(Op::kUserName, ErrorKind::kNotFound);
  std::string key = "untouched";
  EXPECT_FALSE(CryptEngine().generateUserKey(u"SERIAL", key));
  EXPECT_EQ(key, "untouched");
  EXPECT_EQ(log().lines(), (std::vector<std::string>{
                               "40 KSM:  Failed in getting user name error:2",
                               "40 KSM:  Failed in getting user name while generating key"}));
}

TEST_F(KeyDerivationTest, MixedTextIsReadUpToItsFirstZero) {
  // The input's second half follows the user name's first: "S" + "al" + "\0X" + "ice".
  EXPECT_EQ(derive(NativeString(u"S\0X", 3)),
            referenceUserKey("Sal", "", kBuiltInKeyDerivationText, 'Q'));
  // A first character of zero leaves nothing to encrypt.
  std::string key = "untouched";
  EXPECT_FALSE(CryptEngine().generateUserKey(NativeString(u"\0X", 2), key));
  EXPECT_EQ(key, "untouched");
  EXPECT_EQ(log().lines(), std::vector<std::string>{"40 CryptEngine: While encrypting ...failed to "
                                                    "set plain string  error: No valid Plain "
                                                    "String Length"});
}

TEST_F(KeyDerivationTest, MachineSignatureKeyIsTheUserKeyOfTheRawSignature) {
  machine().setDmi("BOARD", "SYSTEM");
  machine().setCpuInfo("Example CPU");
  std::string raw;
  ASSERT_TRUE(CryptEngine().generateMachineSignatureKey(raw, true));
  ASSERT_EQ(raw.size(), 32u);
  EXPECT_EQ(raw.substr(0, 4), "8000");
  std::string key;
  ASSERT_TRUE(CryptEngine().generateMachineSignatureKey(key, false));
  EXPECT_EQ(key, referenceUserKey(raw, "alice", kBuiltInKeyDerivationText, 'Q'));
}

TEST_F(KeyDerivationTest, NoMachineSignatureKeyFromARandomSignature) {
  machine().removeSysClass();
  std::string raw;
  ASSERT_TRUE(CryptEngine().generateMachineSignatureKey(raw, true));
  EXPECT_EQ(raw.substr(0, 4), "F000");
  std::string key = "untouched";
  EXPECT_FALSE(CryptEngine().generateMachineSignatureKey(key, false));
  EXPECT_EQ(key, "untouched");
}

TEST_F(KeyDerivationTest, Key3ListHasOneKeyPerListedSerialInOrder) {
  machine().addBlockDevice({"sda", "FIXED-1"});
  machine().addBlockDevice({"sdb", " USB-2 ", std::nullopt, /*usb=*/true});
  machine().addBlockDevice({"sdc", "USB-3", std::nullopt, /*usb=*/true});
  std::vector<std::string> keys = {"kept"};
  ASSERT_TRUE(CryptEngine().generateKey3List(keys));  // the empty list is filled with USB disks
  EXPECT_EQ(diskSerials(), (std::vector<NativeString>{u" USB-2 ", u"USB-3"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"kept", derive(u" USB-2 "), derive(u"USB-3")}));
}

TEST_F(KeyDerivationTest, Key3ListsMadeAtOnceShareOneFilling) {
  machine().addBlockDevice({"sdb", "USB-2", std::nullopt, /*usb=*/true});
  machine().addBlockDevice({"sdc", "USB-3", std::nullopt, /*usb=*/true});
  constexpr int kThreads = 8;
  std::vector<std::string> keys[kThreads];
  cryptotest::runAtOnce(
      kThreads, [&keys](int thread) { EXPECT_TRUE(CryptEngine().generateKey3List(keys[thread])); });
  EXPECT_EQ(diskSerials(), (std::vector<NativeString>{u"USB-2", u"USB-3"}));
  for (const std::vector<std::string>& list : keys) {
    EXPECT_EQ(list, (std::vector<std::string>{derive(u"USB-2"), derive(u"USB-3")}));
  }
}

TEST_F(KeyDerivationTest, Key3ListUsesAListAlreadyFilled) {
  machine().addBlockDevice({"sda", "FIXED-1"});
  machine().addBlockDevice({"sdb", "USB-2", std::nullopt, /*usb=*/true});
  ASSERT_TRUE(getHardDiskSerialNumber(false));
  std::vector<std::string> keys;
  ASSERT_TRUE(CryptEngine().generateKey3List(keys));
  EXPECT_EQ(keys, std::vector<std::string>{derive(u"FIXED-1")});
}

TEST_F(KeyDerivationTest, Key3ListFailsWithoutDiskSerials) {
  machine().addBlockDevice({"sda", "FIXED-1"});
  std::vector<std::string> keys;
  EXPECT_FALSE(CryptEngine().generateKey3List(keys));
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(log().contains("40 KSM: Failed in key3List generation"));
}

TEST_F(KeyDerivationTest, Key3ListStopsAtTheFirstFailedDerivation) {
  machine().addBlockDevice({"sdb", "USB-2", std::nullopt, /*usb=*/true});
  machine().addBlockDevice({"sdc", "USB-3", std::nullopt, /*usb=*/true});
  fault().failFromNth(Op::kUserName, 2, ErrorKind::kAccessDenied);
  std::vector<std::string> keys;
  EXPECT_FALSE(CryptEngine().generateKey3List(keys));
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], referenceUserKey("USB-2", "alice", kBuiltInKeyDerivationText, 'Q'));
}

}  // namespace
