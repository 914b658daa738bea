#include "util/native_conversions.h"

#include <gtest/gtest.h>

#include "brumeutils/log_levels.h"
#include "support/logging/line_logger.h"

namespace {

// Every test routes the process logger to memory, so nothing reaches a real log file.
class NativeConversionsTest : public ::testing::Test {
 protected:
  testsupport::InstalledLineLogger logger;
};

struct Pair {
  const char* name;
  NativeString native;
  String utf8;
};

const Pair kRoundTrips[] = {
    {"empty", u"", ""},
    {"ascii path", u"/tmp/ksm.db", "/tmp/ksm.db"},
    {"accented", u"C:/Users/Ren\u00e9e",
     "C:/Users/Ren\xc3\xa9"
     "e"},
    {"outside the BMP", u"\U0001F600\U00020000", "\xf0\x9f\x98\x80\xf0\xa0\x80\x80"},
};

TEST_F(NativeConversionsTest, RoundTrips) {
  for (const Pair& c : kRoundTrips) {
    String utf8 = "stale";
    ASSERT_TRUE(utilConvertNativeToString(c.native, utf8)) << c.name;
    EXPECT_EQ(c.utf8, utf8) << c.name;
    NativeString native = u"stale";
    ASSERT_TRUE(utilConvertStringToNative(c.utf8, native)) << c.name;
    EXPECT_EQ(c.native, native) << c.name;
    native = u"stale";
    ASSERT_TRUE(utilConvertCharsToNative(c.utf8.c_str(), native)) << c.name;
    EXPECT_EQ(c.native, native) << c.name;
  }
  EXPECT_TRUE(logger.lines().empty());
}

TEST_F(NativeConversionsTest, IllFormedInputIsReplacedNotRejected) {
  String utf8;
  ASSERT_TRUE(utilConvertNativeToString(NativeString{u'a', char16_t{0xDBFF}}, utf8));
  EXPECT_EQ("a\xef\xbf\xbd", utf8);  // the lone surrogate as U+FFFD
  NativeString native;
  ASSERT_TRUE(utilConvertStringToNative("x\xc3(", native));
  EXPECT_EQ(u"x\uFFFD(", native);
  ASSERT_TRUE(utilConvertCharsToNative("\xfe", native));
  EXPECT_EQ(u"\uFFFD", native);
}

TEST_F(NativeConversionsTest, InputEndsAtFirstZero) {
  String utf8;
  ASSERT_TRUE(utilConvertNativeToString(NativeString(u"ab\0c", 4), utf8));
  EXPECT_EQ("ab", utf8);
  NativeString native;
  ASSERT_TRUE(utilConvertStringToNative(String("ab\0c", 4), native));
  EXPECT_EQ(u"ab", native);
}

TEST_F(NativeConversionsTest, NullCharsAreRefusedWithAWarning) {
  NativeString native = u"untouched";
  EXPECT_FALSE(utilConvertCharsToNative(nullptr, native));
  EXPECT_EQ(u"untouched", native);
  ASSERT_EQ(1u, logger.lines().size());
  EXPECT_EQ("40 Utilities: Input Array is null, can't convert \n", logger.lines()[0]);
}

}  // namespace
