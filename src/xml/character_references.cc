#include "xml/character_references.h"

#include <cstdint>
#include <cstring>

namespace brume {
namespace xml_detail {
namespace {

struct NamedReference {
  const char* name;  // after "&", up to and with ";"
  char character;
};

constexpr NamedReference kNamedReferences[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The parser's UTF-8 form of a number, also of one beyond Unicode (four bytes, the top
// bits cut off), so that such a text reads exactly as the parser reads it.
void appendUtf8(String& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(static_cast<uint8_t>(0xF0 | (c >> 18)));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A numeric reference at |s| (just after "&#"): its number and the character after its
// ";", or null when it is not one.
const char* numericReference(const char* s, uint32_t* value) {
  const bool hex = *s == 'x';
  if (hex) ++s;
  if (*s == ';') return nullptr;  // no digits
  uint32_t number = 0;
  for (; *s != ';'; ++s) {
    if (isDigit(*s)) {
      number = (hex ? 16 : 10) * number + static_cast<uint32_t>(*s - '0');
    } else if (hex && isHexLetter(*s)) {
      number = 16 * number + static_cast<uint32_t>((*s | ' ') - 'a' + 10);
    } else {
      return nullptr;  // also the end of the text
    }
  }
  *value = number;
  return s + 1;
}

// The reference at |s| (just after "&") appended to |out|; the character after it, or
// null when none starts there.
const char* reference(const char* s, String& out) {
  if (*s == '#') {
    uint32_t number = 0;
    const char* after = numericReference(s + 1, &number);
    if (after != nullptr) appendUtf8(out, number);
    return after;
  }
  for (const NamedReference& named : kNamedReferences) {
    const size_t length = std::strlen(named.name);
    if (std::strncmp(s, named.name, length) == 0) {
      out += named.character;
      return s + length;
    }
  }
  return nullptr;
}

}  // namespace

String decodeCharacterReferences(const char* raw) {
  const char* first = std::strchr(raw, '&');
  if (first == nullptr) return raw;  // the usual text holds none
  String out(raw, first);
  const char* s = first;
  while (*s != '\0') {
    if (*s == '&') {
      if (const char* after = reference(s + 1, out)) {
        s = after;
        continue;
      }
    }
    out += *s++;
  }
  return out;
}

}  // namespace xml_detail
}  // namespace brume
