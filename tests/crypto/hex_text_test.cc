#include "crypto/hex_text.h"

#include <gtest/gtest.h>

namespace {

TEST(HexTextTest, EncodesUpperCaseHighNibbleFirst) {
  EXPECT_EQ(hexEncodeUpper(""), "");
  EXPECT_EQ(hexEncodeUpper(std::string("\x00\x01\x7f\x80\xab\xff", 6)), "00017F80ABFF");
}

TEST(HexTextTest, LenientDecoding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"00017F80ABFF", std::string("\x00\x01\x7f\x80\xab\xff", 6)},
      {"ABC", "\xab"},               // an odd last digit is ignored
      {"ab", std::string(1, '\0')},  // lower case: the first digit is bad
      {"Ag", "\x0a"},                // the second is bad: the first digit's value
      {"a1B2", std::string("\0\xb2", 2)},
      {"G0", std::string(1, '\0')},
      {"0xFF", std::string("\0\xff", 2)},
      {"F", ""},       // one character: no byte
      {"9:", "\x09"},  // the characters beside the digits are not digits
      {"@A", std::string(1, '\0')},
      {"F/", "\x0f"},
      {"\xc1"
       "1",
       std::string(1, '\0')},  // bytes above 127 are not digits either
      {"1\xff", "\x01"},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(hexDecodeUpper(text), bytes) << text;
}

TEST(HexTextTest, EveryByteRoundTrips) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string text = hexEncodeUpper(all);
  ASSERT_EQ(text.size(), 512u);
  EXPECT_EQ(text.substr(0, 6), "000102");
  EXPECT_EQ(text.substr(506), "FDFEFF");
  EXPECT_EQ(hexDecodeUpper(text), all);
}

}  // namespace
