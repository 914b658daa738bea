// The order in which the vault's keys are tried, what each try logs, the regeneration of
// key3List, and the rule that a wrong key's garbage never counts as a decryption.
#include "vault/db/ksd_crypt_tries.h"

#include <gtest/gtest.h>

#include "crypto/crypt_engine.h"
#include "support/crypto_reference.h"
#include "support/vault_support.h"
#include "vault/db/ksd_decryption.h"
#include "vault/db/ksd_key_store.h"

namespace {

using namespace vaultsupport;

const String kKey1 = testKey('1');
const String kKey2 = testKey('2');
const String kDefaultKey = testKey('d');
const String kU0 = testKey('a');
const String kU1 = testKey('b');
const String kU2 = testKey('c');
const std::string kRangeFailed =
    "50 KSM: Failed in ksd_tryDecryptingWithUSBkeysRange in ksd_tryDecryptingWithUSBkeys";

class KsdCryptTriesTest : public VaultSandboxTest {
 protected:
  void setKeys(const VaultKeys& keys) {
    std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
    setVaultKeys(keys);
  }
  std::vector<std::string> ksmLines() { return log().linesOf("KSM"); }
};

TEST_F(KsdCryptTriesTest, NoKeyAtAll) {
  setKeys({});
  String plain = "untouched";
  EXPECT_EQ(ksd_tryDecrypting(encryptUnder(kKey1, "value"), plain, false), kKsdErrCrypt);
  EXPECT_EQ(plain, "untouched");
  EXPECT_EQ(ksmLines(), (std::vector<std::string>{
                            "40 KSM: key1 found empty in ksd_tryDecrypting",
                            "40 KSM: key2 found empty in ksd_tryDecrypting",
                            "40 KSM: Existing key3List size is 0 or startIndex=0 is invalid in "
                            "ksd_tryDecryptingWithUSBkeys",
                            kRangeFailed}));
}

TEST_F(KsdCryptTriesTest, EmptyCipherText) {
  setKeys({kKey1, kKey2, {kU0}, kDefaultKey});
  String plain = "untouched";
  EXPECT_EQ(ksd_tryDecrypting("", plain, true), kKsdErrCrypt);
  EXPECT_EQ(plain, "untouched");
  EXPECT_EQ(ksmLines(), std::vector<std::string>{
                            "40 KSM: inEncryptedString passed is empty in ksd_tryDecrypting"});
}

TEST_F(KsdCryptTriesTest, KeysAreTriedInOrder) {
  setKeys({kKey1, kKey2, {kU0, kU1, kU2}, kDefaultKey});
  const struct {
    const char* name;
    String key;
    std::vector<std::string> lines;
  } cases[] = {
      {"key1", kKey1, {"10 KSM: decrypted using a1 in ksd_tryDecrypting"}},
      {"key2",
       kKey2,
       {"40 KSM: Failed to decrypt in ksd_tryDecrypting using Key1",
        "10 KSM: decrypted using a2 in ksd_tryDecrypting"}},
      {"u2",
       kU2,
       {"40 KSM: Failed to decrypt in ksd_tryDecrypting using Key1",
        "50 KSM: Failed to decrypt in ksd_tryDecrypting using Key2",
        "50 KSM: Failed to decrypt in ksd_tryDecrypting using Key3List[0]",
        "50 KSM: Failed to decrypt in ksd_tryDecrypting using Key3List[1]",
        "10 KSM: decrypted using u2 in ksd_tryDecryptingWithUSBkeysRange"}},
      {"no key",
       testKey('z'),
       {"40 KSM: Failed to decrypt in ksd_tryDecrypting using Key1",
        "50 KSM: Failed to decrypt in ksd_tryDecrypting using Key2",
        "50 KSM: Failed to decrypt in ksd_tryDecrypting using Key3List[0]",
        "50 KSM: Failed to decrypt in ksd_tryDecrypting using Key3List[1]",
        "50 KSM: Failed to decrypt in ksd_tryDecrypting using Key3List[2]", kRangeFailed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    const std::string value = std::string("value under ") + c.name;
    String plain = "untouched";
    const KsdStatus status = ksd_tryDecrypting(encryptUnder(c.key, value), plain, false);
    const bool decrypts = c.lines.back() != kRangeFailed;
    EXPECT_EQ(status, decrypts ? kKsdSuccess : kKsdErrCrypt);
    EXPECT_EQ(plain, decrypts ? value : "untouched");
    EXPECT_EQ(ksmLines(), c.lines);
  }
}

TEST_F(KsdCryptTriesTest, RangeStartingPastTheListFails) {
  setKeys({kKey1, kKey2, {kU0, kU1}, kDefaultKey});
  String plain;
  EXPECT_EQ(ksd_tryDecryptingWithUSBkeysRange(encryptUnder(kU0, "v"), plain, 2), kKsdErrCrypt);
  EXPECT_EQ(ksmLines(), std::vector<std::string>{"40 KSM: Existing key3List size is 2 or "
                                                 "startIndex=2 is invalid in "
                                                 "ksd_tryDecryptingWithUSBkeys"});
  EXPECT_EQ(ksd_tryDecryptingWithUSBkeysRange(encryptUnder(kU1, "v"), plain, 1), kKsdSuccess);
  EXPECT_EQ(plain, "v");
}

TEST_F(KsdCryptTriesTest, EncryptionUsesKey2OrElseTheDefaultKey) {
  setKeys({kKey1, kKey2, {}, kDefaultKey});
  String cipher;
  ASSERT_EQ(ksd_tryEncrypting("plain", cipher), kKsdSuccess);
  EXPECT_EQ(cipher, encryptUnder(kKey2, "plain"));
  ASSERT_EQ(ksd_EncryptWithMsig("plain", cipher), kKsdSuccess);
  EXPECT_EQ(cipher, encryptUnder(kKey2, "plain"));
  EXPECT_TRUE(ksmLines().empty());

  setKeys({kKey1, "", {}, kDefaultKey});
  ASSERT_EQ(ksd_tryEncrypting("plain", cipher), kKsdSuccess);
  EXPECT_EQ(cipher, encryptUnder(kDefaultKey, "plain"));
  EXPECT_EQ(ksmLines(),
            std::vector<std::string>{"50 KSM: key generated from MSIG cannot be null "});
}

TEST_F(KsdCryptTriesTest, EncryptWithMsigNeedsKey2AndAText) {
  setKeys({kKey1, "", {}, kDefaultKey});
  String cipher = "untouched";
  EXPECT_EQ(ksd_EncryptWithMsig("plain", cipher), kKsdErrCrypt);
  setKeys({kKey1, kKey2, {}, kDefaultKey});
  EXPECT_EQ(ksd_EncryptWithMsig("", cipher), kKsdErrCrypt);
  EXPECT_EQ(cipher, "untouched");
  EXPECT_EQ(ksmLines(),
            (std::vector<std::string>{
                "50 KSM: key generated from MSIG cannot be null, failed in ksd_EncryptWithMsig ",
                "50 KSM: inString paramater should not be null, failed in ksd_EncryptWithMsig "}));
}

// ---- regeneration of key3List ----

TEST_F(KsdCryptTriesTest, RegenerationThatAddsNothingTriesNoSecondRange) {
  fillKeySet();
  const VaultKeys before = vaultKeys();
  ASSERT_EQ(before.key3List.size(), 2u);
  log().clear();
  String plain = "untouched";
  EXPECT_EQ(ksd_tryDecrypting(encryptUnder(testKey('z'), "v"), plain, true), kKsdErrCrypt);
  EXPECT_EQ(vaultKeys().key3List, before.key3List);
  EXPECT_EQ(log().count("50 KSM: Failed to decrypt in ksd_tryDecrypting using Key3List[0]"), 1);
  EXPECT_EQ(log().count(kRangeFailed), 1);
  EXPECT_EQ(log().countContaining("with index="), 0);
}

// A disk that was not known when the list was made (here a USB stick, found because the
// disk-serial list is still empty): only the keys it adds are tried.
TEST_F(KsdCryptTriesTest, RegenerationTriesOnlyTheAddedKeys) {
  MachineFacts facts;
  facts.disks = {{"sdc", "USB-STICK-1", std::nullopt, /*usb=*/true}};
  buildMachine(facts);
  setKeys({kKey1, kKey2, {kU0}, kDefaultKey});
  const String cipher = encryptUnder(userKeyOf("USB-STICK-1"), "on the stick");

  String plain = "untouched";
  EXPECT_EQ(ksd_tryDecrypting(cipher, plain, /*regenerateUsbKeys=*/false), kKsdErrCrypt);
  EXPECT_EQ(vaultKeys().key3List.size(), 1u);

  log().clear();
  EXPECT_EQ(ksd_tryDecrypting(cipher, plain, true), kKsdSuccess);
  EXPECT_EQ(plain, "on the stick");
  EXPECT_EQ(vaultKeys().key3List, (std::vector<String>{kU0, userKeyOf("USB-STICK-1")}));
  EXPECT_EQ(log().count("50 KSM: Failed to decrypt in ksd_tryDecrypting using Key3List[0]"), 1);
  EXPECT_TRUE(log().contains("10 KSM: decrypted using u1 in ksd_tryDecryptingWithUSBkeysRange"));
}

// ---- a wrong key's garbage ----

// A wrong key passes the padding check now and then; find one whose result is no text.
String wrongKeyPassingPadding(const String& cipher, String* garbage) {
  for (int i = 0; i < 200000; ++i) {
    String key = "wrong key " + std::to_string(i);
    key.resize(32, '.');
    CryptEngine engine;
    String plain;
    if (engine.initialise(key) && engine.decrypt(cipher, plain) == kCryptSuccess &&
        !ksd_isStoredText(plain)) {
      *garbage = plain;
      return key;
    }
  }
  return String();
}

TEST_F(KsdCryptTriesTest, GarbageOfAWrongKeyIsNoDecryption) {
  const String cipher = encryptUnder(kKey2, "the real value");
  String garbage;
  const String wrongKey = wrongKeyPassingPadding(cipher, &garbage);
  ASSERT_FALSE(wrongKey.empty()) << "no wrong key passed the padding check";

  setKeys({wrongKey, kKey2, {}, kDefaultKey});
  String plain;
  EXPECT_EQ(ksd_tryDecrypting(cipher, plain, false), kKsdSuccess);
  EXPECT_EQ(plain, "the real value");
  EXPECT_TRUE(log().contains("40 KSM: Failed to decrypt in ksd_tryDecrypting using Key1"));

  setKeys({wrongKey, "", {}, kDefaultKey});
  plain = "untouched";
  EXPECT_EQ(ksd_tryDecrypting(cipher, plain, false), kKsdErrCrypt);
  EXPECT_EQ(plain, "untouched");
}

TEST_F(KsdCryptTriesTest, OnlyWellFormedTextWithoutZeroCounts) {
  const struct {
    const char* name;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"ascii", "plain text", true},
      {"two-, three- and four-byte characters", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"zero byte", std::string("ab\0cd", 5), false},
      {"truncated sequence", "ab\xC3", false},
      {"bad continuation", "\xC3\x28", false},
      {"overlong", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"stray byte", "\xFF", false},
  };
  CryptEngine engine;
  ASSERT_TRUE(engine.initialise(kKey1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const String cipher =
        testsupport::toHexUpper(testsupport::referenceAesCbc(kKey1, c.bytes, kBuiltInIvCharacter));
    String plain = "untouched";
    EXPECT_EQ(ksd_decryptStoredText(engine, cipher, plain),
              c.accepted ? kCryptSuccess : kCryptErrDecrypt);
    EXPECT_EQ(plain, c.accepted ? c.bytes : "untouched");
  }
}

}  // namespace
