// The cipher, the hash and the result codes of the crypt engine, against the
// cryptography library called directly and against values fixed once: a change that
// still round-trips but would make existing vaults unreadable fails here.
#include "crypto/crypt_engine.h"

#include <gtest/gtest.h>

#include <memory>

#include "crypto_test_support.h"

namespace {

using cryptotest::referenceAesCbc;
using cryptotest::toHexUpper;

const std::string kKey32 = "0123456789ABCDEF0123456789ABCDEF";
// The explicit length keeps the zero bytes of the literal, where a plain conversion would stop at
// the first one. 6 + 26 makes a key of 32 bytes.
const std::string kKeyWithZeros = std::string("\0\x01\x7f\0k3y", 6) + std::string(26, '\0');

class CryptEngineTest : public cryptotest::CryptoTest {
 protected:
  // Hands over an engine that has its key. A failed initialise is reported without ending the
  // test, because a helper that returns a value cannot use ASSERT.
  std::unique_ptr<CryptEngine> readyEngine(const std::string& key) {
    auto engine = std::make_unique<CryptEngine>();
    EXPECT_TRUE(engine->initialise(key));
    return engine;
  }
};

// Padding fills up to the next multiple of 16 and is never empty: 15 bytes give one block, so 32
// hex digits, while 16 bytes give two, so 64.
TEST_F(CryptEngineTest, EncryptMatchesAesCbcPkcs7WithTheBuiltInIv) {
  struct Case {
    std::string key;
    std::string plain;
    size_t hexDigits;
  } cases[] = {
      {kKey32, "a", 32},
      {kKey32, std::string(15, 'x'), 32},
      {kKey32, std::string(16, 'x'), 64},  // a whole block of padding is added
      {kKey32, std::string(17, 'x'), 64},
      {kKeyWithZeros, "secret value", 32},  // zero bytes of the key count
      {"0123456789ABCDEF", "AES-128 too", 32},
      {"0123456789ABCDEF01234567", "AES-192 too", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    auto owned = readyEngine(c.key);
    CryptEngine& engine = *owned;
    std::string out;
    ASSERT_EQ(engine.encrypt(c.plain, out), kCryptSuccess);
    EXPECT_EQ(out.size(), c.hexDigits);
    // The reference calls the library directly with the same key and an IV made from the built-in
    // character.
    EXPECT_EQ(out, toHexUpper(referenceAesCbc(c.key, c.plain, kBuiltInIvCharacter)));
  }
}

// The comparison above takes the IV character from the same constant as the engine, so changing
// that constant would go unnoticed there. The literal here would catch it.
TEST_F(CryptEngineTest, CipherTextIsPinned) {
  auto owned = readyEngine(kKey32);
  CryptEngine& engine = *owned;
  std::string out;
  ASSERT_EQ(engine.encrypt("hello vault", out), kCryptSuccess);
  // openssl enc -aes-256-cbc -K <key in hex> -iv 51515151515151515151515151515151
  EXPECT_EQ(out, "10DC1698F3184A9876ED1F8383940F98");
}

TEST_F(CryptEngineTest, DecryptReturnsRawPlainBytes) {
  auto owned = readyEngine(kKeyWithZeros);
  CryptEngine& engine = *owned;
  // Includes a control character and a byte that is not valid UTF-8: decrypt must return the bytes
  // without treating them as text.
  const std::string plain = "caf\xc3\xa9 \x01\xff";
  std::string cipher;
  ASSERT_EQ(engine.encrypt(plain, cipher), kCryptSuccess);
  std::string out;
  ASSERT_EQ(engine.decrypt(cipher, out), kCryptSuccess);
  EXPECT_EQ(out, plain);
  ASSERT_EQ(engine.decrypt(toHexUpper(referenceAesCbc(kKeyWithZeros, "x", 'Q')), out),
            kCryptSuccess);
  EXPECT_EQ(out, "x");
}

// The length of the input is found as for a C string, so bytes behind the first zero are dropped
// without an error.
TEST_F(CryptEngineTest, InputIsReadUpToItsFirstZeroByte) {
  auto owned = readyEngine(kKey32);
  CryptEngine& engine = *owned;
  std::string cipher;
  ASSERT_EQ(engine.encrypt(std::string("abc\0def", 7), cipher), kCryptSuccess);
  EXPECT_EQ(cipher, toHexUpper(referenceAesCbc(kKey32, "abc", 'Q')));
  std::string out;
  ASSERT_EQ(engine.decrypt(cipher + std::string(1, '\0') + "00", out), kCryptSuccess);
  EXPECT_EQ(out, "abc");
  // The string has four bytes and passes the check for empty arguments, but its length up to the
  // first zero is 0. It therefore fails one step later, with a different code.
  EXPECT_EQ(engine.encrypt(std::string("\0abc", 4), out), kCryptErrNotReady);
  EXPECT_TRUE(log().contains(
      "40 CryptEngine: While encrypting ...failed to set plain string  error: No valid Plain "
      "String Length"));
}

TEST_F(CryptEngineTest, DecryptFailuresReportTheLibraryMessage) {
  auto owned = readyEngine(kKey32);
  CryptEngine& engine = *owned;
  std::string cipher;
  ASSERT_EQ(engine.encrypt("some value", cipher), kCryptSuccess);
  std::string lower = cipher;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The inputs are fixed, so the wrong key gives the same bad padding on each run and not a lucky
  // match now and then. Cutting the text to 30 digits leaves 15 bytes, less than one block.
  struct Case {
    const char* name;
    std::string key;
    std::string input;
  } cases[] = {
      {"wrong key", std::string(32, 'w'), cipher},
      {"lower-case hex", kKey32, lower},
      {"not whole blocks", kKey32, cipher.substr(0, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    auto owned = readyEngine(c.key);
    CryptEngine& other = *owned;
    std::string out = "untouched";
    EXPECT_EQ(other.decrypt(c.input, out), kCryptErrDecrypt);
    EXPECT_EQ(out, "untouched");
    ASSERT_EQ(log().lines().size(), 1u);
    EXPECT_EQ(log().lines()[0].rfind("40 CryptEngine: Failed in error: ", 0), 0u)
        << log().lines()[0];
    // Only the name of the library's filter is looked for, so the test does not depend on the rest
    // of the library's wording.
    EXPECT_NE(log().lines()[0].find("StreamTransformationFilter"), std::string::npos);
  }
}

// The order shows where two conditions fail at once: an empty input to an uninitialised engine is
// reported as invalid arguments, so the arguments are checked first. A key of 20 bytes is stopped
// by the engine itself, while one of 8 bytes gets as far as the library, whose message is then
// logged.
TEST_F(CryptEngineTest, ChecksComeInOrderWithTheirMessages) {
  struct Case {
    const char* name;
    bool initialise;
    std::string key;
    std::string input;
    bool decrypt;
    CryptResult result;
    std::string line;
  } cases[] = {
      {"encrypt empty", false, "", "", false, kCryptErrInvalidArgs,
       "40 CryptEngine: invalid arguments to cryptEngine encrypt"},
      {"decrypt empty", true, kKey32, "", true, kCryptErrInvalidArgs,
       "40 CryptEngine: invalid arguments to cryptEngine decrypt"},
      {"encrypt uninitialised", false, kKey32, "x", false, kCryptErrNotReady,
       "40 CryptEngine: CryptEngine is not initialized..."},
      {"decrypt uninitialised", false, kKey32, "AB", true, kCryptErrNotReady,
       "40 CryptEngine: CryptEngine is not initialized..."},
      {"key of 20 bytes", true, std::string(20, 'k'), "x", false, kCryptErrNotReady,
       "40 CryptEngine: While encrypting ...failed to set key  error: No valid Key Length"},
      {"decrypt key of 20 bytes", true, std::string(20, 'k'), "AB", true, kCryptErrNotReady,
       "40 CryptEngine: While decrypting ...failed to set key  error: No valid Key Length"},
      {"key of 8 bytes", true, std::string(8, 'k'), "x", false, kCryptErrEncrypt,
       "40 CryptEngine: Failed to encrypt data  error: AES/CBC: 8 is not a valid key length"},
      {"decrypt input starting with a zero byte", true, kKey32, std::string("\0AB", 3), true,
       kCryptErrNotReady,
       "40 CryptEngine: While decrypting ...failed to set encrypt key  error: No valid "
       "Encrypted String Length"},
      {"decrypt key of 8 bytes", true, std::string(8, 'k'), "AB", true, kCryptErrDecrypt,
       "40 CryptEngine: Failed in error: AES/CBC: 8 is not a valid key length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    // The key goes in through the constructor, because some rows need an engine that has a key but
    // was never initialised.
    CryptEngine engine(c.key);
    if (c.initialise) {
      ASSERT_TRUE(engine.initialise(""));
    }
    std::string out = "untouched";
    EXPECT_EQ(c.decrypt ? engine.decrypt(c.input, out) : engine.encrypt(c.input, out), c.result);
    EXPECT_EQ(out, "untouched");
    // Comparing the whole log proves that the first failing check ends the call and that no second
    // message follows.
    EXPECT_EQ(log().lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(CryptEngineTest, EngineStaysUsableAfterAFailure) {
  auto owned = readyEngine(kKey32);
  CryptEngine& engine = *owned;
  std::string out;
  // "00" is a single byte and no whole block, so the library throws in the middle of the work.
  // Nothing of that attempt may leak into the calls that follow.
  EXPECT_EQ(engine.decrypt("00", out), kCryptErrDecrypt);
  ASSERT_EQ(engine.encrypt("again", out), kCryptSuccess);
  EXPECT_EQ(out, toHexUpper(referenceAesCbc(kKey32, "again", 'Q')));
  ASSERT_EQ(engine.encrypt("and again", out), kCryptSuccess);  // not the stored cipher text
  EXPECT_EQ(out, toHexUpper(referenceAesCbc(kKey32, "and again", 'Q')));
}

// The type number has no influence, not even a negative one. The engine is not initialised here,
// so hashing needs no key.
TEST_F(CryptEngineTest, HashIsSha256InUpperCaseHexWhateverTheType) {
  CryptEngine engine;
  for (int type : {0, 1, 5, -3}) {
    std::string out;
    ASSERT_EQ(engine.getHashStringForType(type, "abc", out), kCryptSuccess);
    EXPECT_EQ(out, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  }
  std::string out;
  // Built with its length so that the zero byte stays in. Unlike encrypt, the hash does not stop
  // there.
  const std::string withZero("a\0b", 3);
  ASSERT_EQ(engine.getHashStringForType(0, withZero, out), kCryptSuccess);
  EXPECT_EQ(out, cryptotest::referenceSha256Hex(withZero));  // every byte is hashed
}

// Two lines are logged for one call: the first check reports the empty input but does not end the
// call, and the next step fails and sets the result.
TEST_F(CryptEngineTest, HashOfEmptyInputIsRefused) {
  CryptEngine engine;
  std::string out = "untouched";
  EXPECT_EQ(engine.getHashStringForType(0, "", out), kCryptErrNotReady);
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(log().lines(),
            (std::vector<std::string>{
                "40 CryptEngine: Invalid arguments to getHashStringForType",
                "40 CryptEngine: While hashing ...failed to set plain string  error: Error during "
                "plain text assign"}));
}

TEST_F(CryptEngineTest, InitialiseKeepsAnEarlierKeyAndFallsBackToTheDefaultKey) {
  std::string defaultKey;
  // Another engine object generates the expected key, so this works only if the default key comes
  // out the same each time in the same surroundings.
  ASSERT_TRUE(CryptEngine().generateDefaultKey(defaultKey));

  CryptEngine withKey(kKey32);
  // An empty argument does not replace the key given to the constructor; the fallback applies only
  // when there is none.
  ASSERT_TRUE(withKey.initialise(""));
  std::string out;
  ASSERT_EQ(withKey.encrypt("v", out), kCryptSuccess);
  EXPECT_EQ(out, toHexUpper(referenceAesCbc(kKey32, "v", 'Q')));

  CryptEngine withoutKey;
  ASSERT_TRUE(withoutKey.initialise(""));
  ASSERT_EQ(withoutKey.encrypt("v", out), kCryptSuccess);
  EXPECT_EQ(out, toHexUpper(referenceAesCbc(defaultKey, "v", 'Q')));
}

TEST_F(CryptEngineTest, InitialiseFailsWithoutAnyKey) {
  // The default key depends on the user name, so refusing that lookup leaves an engine without a
  // key of its own nothing to fall back on.
  fault().failAlways(platform::FaultInjectionEnv::Op::kUserName,
                     platform::ErrorKind::kAccessDenied);
  CryptEngine engine;
  EXPECT_FALSE(engine.initialise(""));
  EXPECT_TRUE(log().contains("40 CryptEngine: Failed in key generation"));
  std::string out;
  // A failed initialise leaves the engine not ready, so it refuses to encrypt instead of working
  // without a key.
  EXPECT_EQ(engine.encrypt("x", out), kCryptErrNotReady);
}

// The key is the same as in the other tests and only the IV character differs, so a match with '~'
// shows that the setting replaces the built-in one.
TEST_F(CryptEngineTest, IvCharacterComesFromTheVaultSettings) {
  setVaultSetting("IvCharacter", "~");
  auto owned = readyEngine(kKey32);
  CryptEngine& engine = *owned;
  std::string out;
  ASSERT_EQ(engine.encrypt("v", out), kCryptSuccess);
  EXPECT_EQ(out, toHexUpper(referenceAesCbc(kKey32, "v", '~')));
}

}  // namespace
