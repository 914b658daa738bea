#include "brumeutils/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(NumberFormatTest, IntToNativeString) {
  const struct {
    int32_t value;
    NativeString expected;
  } cases[] = {{0, u"0"}, {-1, u"-1"}, {INT32_MAX, u"2147483647"}, {INT32_MIN, u"-2147483648"}};
  for (const auto& c : cases) {
    NativeString out = u"stale";
    EXPECT_TRUE(brume::intToNativeString(c.value, out));
    EXPECT_EQ(c.expected, out);
  }
}

TEST(NumberFormatTest, NumberToNativeString) {
  const struct {
    int64_t value;
    NativeString expected;
  } cases[] = {
      {0, u"0"},
      {-42, u"-42"},
      {4294967295LL, u"4294967295"},  // the largest DWORD: ten digits, no separators
      {INT64_MAX, u"9223372036854775807"},
      {INT64_MIN, u"-9223372036854775808"},
  };
  for (const auto& c : cases) {
    NativeString out = u"stale";
    EXPECT_TRUE(brume::numberToNativeString(c.value, out));
    EXPECT_EQ(c.expected, out);
  }
}

}  // namespace
