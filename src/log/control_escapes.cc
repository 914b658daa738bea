#include "log/control_escapes.h"

#include <algorithm>

namespace brume {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Appends the escape of the control character |c| to |out|.
template <typename Text>
void appendEscape(char32_t c, Text& out) {
  using Unit = typename Text::value_type;
  out += static_cast<Unit>('\\');
  if (c == U'\r') {
    out += static_cast<Unit>('r');
  } else if (c == U'\n') {
    out += static_cast<Unit>('n');
  } else {
    out += static_cast<Unit>('x');
    out += static_cast<Unit>(kHexDigits[(c >> 4) & 0xF]);
    out += static_cast<Unit>(kHexDigits[c & 0xF]);
  }
}

}  // namespace

NativeString escapeControlCharacters(NativeString text) {
  // Most messages hold none: they are handed back untouched.
  if (std::none_of(text.begin(), text.end(), [](char16_t unit) { return isControl(unit); })) {
    return text;
  }
  NativeString escaped;
  escaped.reserve(text.size() + 16);
  for (char16_t unit : text) {
    if (isControl(unit)) {
      appendEscape(unit, escaped);
    } else {
      escaped += unit;
    }
  }
  return escaped;
}

std::string escapeControlCharacters(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // A C1 control is the two bytes C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        appendEscape(next, escaped);
        ++i;
        continue;
      }
    }
    if (isControl(byte) && byte < 0x80) {
      appendEscape(byte, escaped);
    } else {
      escaped += text[i];
    }
  }
  return escaped;
}

}  // namespace brume
