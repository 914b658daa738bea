#include "util/base64.h"

#include <gtest/gtest.h>

#include <vector>

#include "brumeutils/log_levels.h"
#include "support/logging/line_logger.h"

namespace {

// Every test routes the process logger to memory, so nothing reaches a real log file.
class Base64Test : public ::testing::Test {
 protected:
  testsupport::InstalledLineLogger logger;
};

String encode(const std::vector<uint8_t>& bytes) {
  String out;
  EXPECT_TRUE(utilEncodeDataInBase64(bytes.data(), bytes.size(), out));
  return out;
}

std::vector<uint8_t> bytesOf(const String& text) { return {text.begin(), text.end()}; }

TEST_F(Base64Test, Rfc4648Vectors) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, encode(bytesOf(c.input))) << c.input;
  EXPECT_EQ("////", encode({0xFF, 0xFF, 0xFF}));
  EXPECT_EQ("AA==", encode({0x00}));
}

TEST_F(Base64Test, WholeAlphabet) {
  // 48 bytes whose 6-bit groups are 0, 1, ..., 63.
  const String alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 64; i += 4) {
    const uint32_t bits = (i << 18) | ((i + 1) << 12) | ((i + 2) << 6) | (i + 3);
    bytes.push_back(static_cast<uint8_t>(bits >> 16));
    bytes.push_back(static_cast<uint8_t>(bits >> 8));
    bytes.push_back(static_cast<uint8_t>(bits));
  }
  EXPECT_EQ(alphabet, encode(bytes));
}

TEST_F(Base64Test, LineLayout) {
  const String line(76, 'A');
  const struct {
    size_t count;
    String expected;
  } cases[] = {
      {56, String(75, 'A') + "="},   // 76 characters, no break
      {57, line + "\r\n"},           // one complete line and its break
      {58, line + "\r\n" + "AA=="},  // partial group after the break
      {59, line + "\r\n" + "AAA="},
      {60, line + "\r\n" + "AAAA"},
      {114, line + "\r\n" + line + "\r\n"},  // two complete lines, each with a break
      {115, line + "\r\n" + line + "\r\n" + "AA=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, encode(std::vector<uint8_t>(c.count, 0))) << c.count;
  }
}

TEST_F(Base64Test, EncodedLengthFollowsTheFormula) {
  const struct {
    size_t count;
    int32_t length;
  } cases[] = {
      {0, 2},   {1, 6},     {2, 6},
      {3, 6},   {56, 80},   {57, 80},
      {58, 84}, {114, 158}, {kBase64MaxInputCount - 1, 715827884 + 2 * (715827882 / 76 + 1)},
  };
  for (const auto& c : cases) {
    const std::optional<int32_t> length = utilBase64EncodedLength(c.count);
    ASSERT_TRUE(length.has_value()) << c.count;
    EXPECT_EQ(c.length, *length) << c.count;
  }
  EXPECT_FALSE(utilBase64EncodedLength(kBase64MaxInputCount).has_value());
}

// The length rule written out step by step, against every small count and the counts
// around each line boundary (multiples of 57 input bytes) up to the limit.
int64_t lengthRule(int64_t n) {
  int64_t r = 4 * n / 3 + n % 3;
  const int64_t c = r / 76 + 1;
  const int64_t t = r % 76;
  if (t != 0 && t % 4 != 0) r += 4 - t % 4;
  return r + 2 * c;
}

TEST_F(Base64Test, EncodedLengthMatchesTheRuleAroundLineBoundaries) {
  std::vector<int64_t> counts;
  for (int64_t n = 0; n <= 300; ++n) counts.push_back(n);
  for (int64_t line = 57; line < int64_t{kBase64MaxInputCount}; line += 57 * 9973) {
    for (int64_t n = line - 2; n <= line + 2; ++n) counts.push_back(n);
  }
  counts.push_back(int64_t{kBase64MaxInputCount} - 1);
  for (const int64_t n : counts) {
    const std::optional<int32_t> length = utilBase64EncodedLength(static_cast<size_t>(n));
    ASSERT_TRUE(length.has_value()) << n;
    EXPECT_EQ(lengthRule(n), *length) << n;
  }
}

TEST_F(Base64Test, EncodedLengthAlwaysHoldsTheOutput) {
  // The encoder refuses a buffer shorter than it needs; the formula must never be short.
  std::vector<uint8_t> bytes;
  for (size_t n = 1; n <= 1200; ++n) {
    bytes.push_back(static_cast<uint8_t>(n * 37));
    const String out = encode(bytes);
    EXPECT_LE(out.size(), static_cast<size_t>(*utilBase64EncodedLength(n))) << n;
    EXPECT_EQ(4 * ((n + 2) / 3) + 2 * ((n / 3) / 19), out.size()) << n;
  }
  EXPECT_TRUE(logger.lines().empty());
}

TEST_F(Base64Test, RefusesInvalidArguments) {
  const uint8_t byte = 7;
  const struct {
    const char* name;
    const uint8_t* data;
    size_t count;
  } cases[] = {
      {"count 0 with a valid pointer", &byte, 0},
      {"null pointer", nullptr, 5},
      {"count past the length limit", &byte, kBase64MaxInputCount},
  };
  for (const auto& c : cases) {
    logger.clear();
    String out = "untouched";
    EXPECT_FALSE(utilEncodeDataInBase64(c.data, c.count, out)) << c.name;
    EXPECT_EQ("untouched", out) << c.name;
    ASSERT_EQ(1u, logger.lines().size()) << c.name;
    EXPECT_EQ("40 Utilities: Invalid arguments to utilEncodeDataInBase64", logger.lines()[0]);
  }
}

}  // namespace
