/*
 * Turns stored UTF-16 text into a JSON literal or a plain printed form, both as UTF-8. One scanner
 * cuts the text into runs that convert as they are and single units that need care. The two public
 * functions each pass it a pair of lambdas that append to the result in text order, and differ in
 * how they spell those units.
 */
#include "display_names.h"

#include <cstdio>

#include "brumeutils/utf.h"

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string hexEscape(const char* format, unsigned value) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, value);
  return escaped;
}

// Calls |plain| with each run of characters that need no escape (as UTF-8) and |unit| for
// each control character, backslash, quote or lone surrogate.
template <typename Plain, typename Unit>
void forEachPart(const NativeString& text, Plain plain, Unit unit) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      ++i;  // a pair: one character, passed through
      continue;
    }
    if (c < 0x20 || c == u'\\' || c == u'"' || c == 0x7F || isHighSurrogate(c) ||
        isLowSurrogate(c)) {
      // The run before this unit may be empty. For a"b the calls are plain(a), unit("), and after
      // the loop plain(b).
      plain(brume::utf16ToUtf8(std::u16string_view(text).substr(start, i - start)));
      unit(c);
      start = i + 1;
    }
  }
  plain(brume::utf16ToUtf8(std::u16string_view(text).substr(start)));
}

}  // namespace

std::string jsonString(const NativeString& text) {
  std::string quoted = "\"";
  forEachPart(
      text, [&](const std::string& run) { quoted += run; },
      [&](char16_t c) {
        switch (c) {
          case u'"':
            quoted += "\\\"";
            break;
          case u'\\':
            quoted += "\\\\";
            break;
          case u'\n':
            quoted += "\\n";
            break;
          case u'\r':
            quoted += "\\r";
            break;
          case u'\t':
            quoted += "\\t";
            break;
          case u'\b':
            quoted += "\\b";
            break;
          case u'\f':
            quoted += "\\f";
            break;
          case 0x7F:
            // The scanner singles out U+007F for printableName's sake; JSON allows it unescaped,
            // so it goes out as it is.
            quoted += "\x7f";
            break;
          default:
            quoted += hexEscape("\\u%04x", c);
        }
      });
  return quoted + "\"";
}

std::string printableName(const NativeString& text) {
  if (text.empty()) return "\"\"";
  std::string shown;
  forEachPart(
      text, [&](const std::string& run) { shown += run; },
      [&](char16_t c) {
        if (c == u'\\') {
          shown += "\\\\";
        } else if (c == u'"') {
          // A plain name is printed without quotes around it, so a quote inside needs no escape.
          shown += '"';
        } else if (c < 0x80) {
          // What is left below 0x80 is a control character, so a line feed becomes \x0a; above
          // that it is a lone surrogate.
          shown += hexEscape("\\x%02x", c);
        } else {
          shown += hexEscape("\\u%04x", c);
        }
      });
  return shown;
}
