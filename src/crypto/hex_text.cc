#include "crypto/hex_text.h"

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The value of an upper-case hex digit, or -1.
int upperHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

String hexEncodeUpper(const String& bytes) {
  String text;
  text.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    text.push_back(kUpperHexDigits[byte >> 4]);
    text.push_back(kUpperHexDigits[byte & 0x0F]);
  }
  return text;
}

String hexDecodeUpper(const String& text) {
  String bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int value = 0;
    const int high = upperHexValue(text[i]);
    if (high >= 0) {
      value = high;
      const int low = upperHexValue(text[i + 1]);
      if (low >= 0) value = high * 16 + low;
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}
