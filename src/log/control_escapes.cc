#include "log/control_escapes.h"

#include <cstdint>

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

void escapeControlCharactersInPlace(NativeString& text) {
  // Most messages hold none: they are left untouched. The look runs without an early
  // exit, so that the compiler can do it several units a step; it compares in units of the
  // text's own width: C0 below U+0020, DEL and C1 from U+007F to U+009F.
  uint16_t controls = 0;
  for (const char16_t unit : text) {
    controls |= static_cast<uint16_t>((unit < 0x20) | (static_cast<uint16_t>(unit - 0x7F) <= 0x20));
  }
  if (controls == 0) return;
  NativeString escaped;
  escaped.reserve(text.size() + 16);
  for (char16_t unit : text) {
    if (isControl(unit)) {
      appendEscape(unit, escaped);
    } else {
      escaped += unit;
    }
  }
  text.swap(escaped);
}

NativeString escapeControlCharacters(NativeString text) {
  escapeControlCharactersInPlace(text);
  return text;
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
