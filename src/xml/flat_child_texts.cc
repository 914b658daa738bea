#include "xml/flat_child_texts.h"

#include <algorithm>
#include <initializer_list>

namespace brume {
namespace xml_detail {
namespace {

// What an ASCII character may be in the plain shape, one bit each.
enum : unsigned char { kBlank = 1, kNameStart = 2, kNameChar = 4, kTextStop = 8 };

struct AsciiClasses {
  unsigned char of[128] = {};
  constexpr void set(char c, unsigned char kind) { of[static_cast<unsigned char>(c)] = kind; }
  constexpr AsciiClasses() {
    for (char c : {' ', '\t', '\n'}) set(c, kBlank);
    for (char c = 'a'; c <= 'z'; ++c) set(c, kNameStart | kNameChar);
    for (char c = 'A'; c <= 'Z'; ++c) set(c, kNameStart | kNameChar);
    set('_', kNameStart | kNameChar);
    for (char c = '0'; c <= '9'; ++c) set(c, kNameChar);
    for (char c : {'.', '-'}) set(c, kNameChar);
    for (char c : {'<', '&', '\r'}) set(c, kTextStop);
  }
};
constexpr AsciiClasses kClasses;

bool isAscii(char16_t c, unsigned char kind) { return c < 128 && (kClasses.of[c] & kind) != 0; }
bool isBlank(char16_t c) { return isAscii(c, kBlank); }
bool isNameStart(char16_t c) { return isAscii(c, kNameStart); }
bool isNameChar(char16_t c) { return isAscii(c, kNameChar); }
// A character of a text that reaches the parser's reading unchanged: not "<", "&", CR, or
// a surrogate.
bool isPlainTextChar(char16_t c) {
  return c < 128 ? (kClasses.of[c] & kTextStop) == 0 : (c < 0xD800 || c > 0xDFFF);
}

// A run of the body's units.
struct Span {
  const char16_t* start = nullptr;
  const char16_t* end = nullptr;

  // Whether the units are the ASCII |name| (names are a few characters: compared here).
  bool is(const char* name) const {
    const char16_t* unit = start;
    for (; *name != '\0'; ++name, ++unit) {
      if (unit == end || *unit != static_cast<unsigned char>(*name)) return false;
    }
    return unit == end;
  }
};

// A cursor over the body; every step is false when the body is not of the plain shape.
class Cursor {
 public:
  explicit Cursor(const NativeString& xml) : at_(xml.data()), end_(xml.data() + xml.size()) {}

  bool atEnd() const { return at_ == end_; }
  void skipBlanks() {
    while (at_ != end_ && isBlank(*at_)) ++at_;
  }
  bool next(char16_t c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  bool name(Span& name) {
    if (at_ == end_ || !isNameStart(*at_)) return false;
    name.start = at_;
    while (at_ != end_ && isNameChar(*at_)) ++at_;
    name.end = at_;
    return true;
  }
  void text(Span& text) {
    text.start = at_;
    while (at_ != end_ && isPlainTextChar(*at_)) ++at_;
    text.end = at_;
  }
  // "</" already read: the end tag of the element named |name|.
  bool endTag(const Span& name) {
    for (const char16_t* unit = name.start; unit != name.end; ++unit, ++at_) {
      if (at_ == end_ || *at_ != *unit) return false;
    }
    return next(u'>');
  }

 private:
  const char16_t* at_;
  const char16_t* end_;
};

// The index of the name |name| among the |count| |names|, or |count|.
size_t indexOf(const Span& name, const char* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (*name.start == static_cast<unsigned char>(names[i][0]) && name.is(names[i])) return i;
  }
  return count;
}

// One child element, its start tag's "<" already read; its text goes to |texts| when it
// is the first child of a wanted name (of repeated elements the first counts).
bool child(Cursor& cursor, const char* const* names, size_t count,
           std::optional<NativeString>* texts) {
  Span name;
  if (!cursor.name(name)) return false;
  const size_t index = indexOf(name, names, count);
  const bool wanted = index < count && !texts[index];
  if (cursor.next(u'/')) {  // <name/>
    if (wanted) texts[index].emplace();
    return cursor.next(u'>');
  }
  Span text;
  if (!cursor.next(u'>')) return false;
  cursor.text(text);
  if (!cursor.next(u'<') || !cursor.next(u'/') || !cursor.endTag(name)) return false;
  if (wanted) texts[index].emplace(text.start, text.end);
  return true;
}

bool readBody(Cursor& cursor, const char* parent, const char* const* names, size_t count,
              std::optional<NativeString>* texts) {
  // The root's start tag.
  Span root;
  cursor.skipBlanks();
  if (!cursor.next(u'<') || !cursor.name(root) || !root.is(parent) || !cursor.next(u'>')) {
    return false;
  }
  // Its children, up to its end tag, and nothing but blanks after it.
  while (true) {
    cursor.skipBlanks();
    if (!cursor.next(u'<')) return false;
    if (cursor.next(u'/')) break;
    if (!child(cursor, names, count, texts)) return false;
  }
  if (!cursor.endTag(root)) return false;
  cursor.skipBlanks();
  return cursor.atEnd();
}

}  // namespace

bool readFlatChildTexts(const NativeString& xml, const char* parent, const char* const* names,
                        size_t count, std::optional<NativeString>* texts) {
  Cursor cursor(xml);
  if (readBody(cursor, parent, names, count, texts)) return true;
  std::fill(texts, texts + count, std::nullopt);
  return false;
}

}  // namespace xml_detail
}  // namespace brume
