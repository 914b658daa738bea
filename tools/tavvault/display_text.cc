#include "display_text.h"

#include <cstdio>

#include "brumeutils/utf.h"

namespace tavvault {
namespace {

constexpr char kEmptyText[] = "\"\"";

String wellFormed(const String& text) { return brume::utf16ToUtf8(brume::utf8ToUtf16(text)); }

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string hexEscape(const char* format, unsigned char c) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, c);
  return escaped;
}

}  // namespace

std::string jsonQuoted(const String& text) {
  std::string quoted = "\"";
  for (unsigned char c : wellFormed(text)) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        quoted += isControl(c) ? hexEscape("\\u%04x", c) : std::string(1, static_cast<char>(c));
    }
  }
  return quoted + "\"";
}

std::string printable(const String& text) {
  if (text.empty()) return kEmptyText;
  std::string shown;
  for (unsigned char c : wellFormed(text)) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (isControl(c)) {
      shown += hexEscape("\\x%02x", c);
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

size_t displayWidth(const std::string& text) {
  size_t width = 0;
  for (unsigned char c : text) {
    if ((c & 0xc0) != 0x80) ++width;  // not a continuation byte
  }
  return width;
}

}  // namespace tavvault
