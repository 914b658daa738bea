#include "brumeutils/string_utils.h"

#include <gtest/gtest.h>

#include "capture_utility_log.h"

namespace {

using brume::StringUtils;

struct RoundTrip {
  const char* name;
  NativeString native;
  String utf8;
};

using StringUtilsTest = UtilityLogCaptureTest;

TEST_F(StringUtilsTest, ConvertsBothWays) {
  const RoundTrip cases[] = {
      {"empty", u"", ""},
      {"ascii", u"abc", "abc"},
      {"two-byte", u"h\u00e9llo", "h\xc3\xa9llo"},
      {"three-byte", u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"outside the BMP", u"a\U0001F600b\U0010FFFF",
       "a\xf0\x9f\x98\x80"
       "b\xf4\x8f\xbf\xbf"},
  };
  for (const RoundTrip& c : cases) {
    String utf8 = "stale";
    ASSERT_TRUE(StringUtils::NativeToUTF8(c.native, utf8)) << c.name;
    EXPECT_EQ(c.utf8, utf8) << c.name;
    NativeString native = u"stale";
    ASSERT_TRUE(StringUtils::UTF8ToNative(c.utf8, native)) << c.name;
    EXPECT_EQ(c.native, native) << c.name;
    EXPECT_EQ(c.utf8, brume::toUtf8(c.native)) << c.name;
    EXPECT_EQ(c.native, brume::toNative(c.utf8)) << c.name;
  }
  EXPECT_TRUE(logs().empty());
}

TEST_F(StringUtilsTest, LoneSurrogatesBecomeReplacementCharacter) {
  const RoundTrip cases[] = {
      {"lone high", NativeString(1, char16_t{0xD800}), "\xef\xbf\xbd"},
      {"lone low", NativeString(1, char16_t{0xDC00}), "\xef\xbf\xbd"},
      {"high then letter", NativeString{char16_t{0xD83D}, u'a'},
       "\xef\xbf\xbd"
       "a"},
      {"reversed pair", NativeString{char16_t{0xDE00}, char16_t{0xD83D}},
       "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const RoundTrip& c : cases) {
    String utf8;
    ASSERT_TRUE(StringUtils::NativeToUTF8(c.native, utf8)) << c.name;
    EXPECT_EQ(c.utf8, utf8) << c.name;
  }
}

TEST_F(StringUtilsTest, InvalidUtf8BecomesReplacementCharacters) {
  // One U+FFFD per maximal ill-formed subpart.
  const RoundTrip cases[] = {
      {"stray byte", u"a\uFFFDb",
       "a\xff"
       "b"},
      {"lone continuation", u"\uFFFD", "\x80"},
      {"truncated at end", u"a\uFFFD", "a\xe2\x82"},
      {"truncated before ascii", u"\uFFFDx", "\xe2\x82x"},
      {"overlong two-byte", u"\uFFFD\uFFFD", "\xc0\xaf"},
      {"overlong three-byte", u"\uFFFD\uFFFD\uFFFD", "\xe0\x80\x80"},
      {"encoded surrogate", u"\uFFFD\uFFFD\uFFFD", "\xed\xa0\x80"},
      {"above U+10FFFF", u"\uFFFD\uFFFD\uFFFD\uFFFD", "\xf4\x90\x80\x80"},
      {"truncated four-byte", u"\uFFFD!", "\xf0\x9f\x98!"},
  };
  for (const RoundTrip& c : cases) {
    NativeString native;
    ASSERT_TRUE(StringUtils::UTF8ToNative(c.utf8, native)) << c.name;
    EXPECT_EQ(c.native, native) << c.name;
  }
  EXPECT_TRUE(logs().empty());
}

TEST_F(StringUtilsTest, OutputStopsAtTheFirstZeroUnit) {
  String utf8;
  ASSERT_TRUE(StringUtils::NativeToUTF8(NativeString(u"ab\0cd", 5), utf8));
  EXPECT_EQ("ab", utf8);
  NativeString native;
  ASSERT_TRUE(StringUtils::UTF8ToNative(String("xy\0z", 4), native));
  EXPECT_EQ(u"xy", native);
}

}  // namespace
