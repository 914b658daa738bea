#include "crypto/hex_text.h"

#include <array>

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The value of each character as an upper-case hex digit, or -1.
constexpr std::array<signed char, 256> makeDigitTable() {
  std::array<signed char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = -1;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<signed char>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<signed char>(c - 'A' + 10);
  return table;
}
constexpr std::array<signed char, 256> kDigitValue = makeDigitTable();

}  // namespace

String hexEncodeUpper(const String& bytes) {
  String text(bytes.size() * 2, '\0');
  char* out = &text[0];
  for (unsigned char byte : bytes) {
    *out++ = kUpperHexDigits[byte >> 4];
    *out++ = kUpperHexDigits[byte & 0x0F];
  }
  return text;
}

String hexDecodeUpper(std::string_view text) {
  String bytes(text.size() / 2, '\0');
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
  for (char& byte : bytes) {
    const int high = kDigitValue[in[0]];
    const int low = kDigitValue[in[1]];
    in += 2;
    // A bad first digit gives 0, a bad second one the first digit's value.
    if (high >= 0) byte = static_cast<char>(low >= 0 ? high * 16 + low : high);
  }
  return bytes;
}
