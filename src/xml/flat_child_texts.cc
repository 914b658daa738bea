#include "xml/flat_child_texts.h"

#include <algorithm>
#include <cstring>

namespace brume {
namespace xml_detail {
namespace {

constexpr size_t kLongestName = 32;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool isNameChar(char16_t c) {
  return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}
// A character of a text that reaches the parser's reading unchanged.
bool isPlainTextChar(char16_t c) {
  return c != u'<' && c != u'&' && c != u'\r' && (c < 0xD800 || c > 0xDFFF);
}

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

  // A name (ASCII) into |name|, with its terminating zero.
  bool name(char (&name)[kLongestName + 1]) {
    size_t length = 0;
    if (at_ == end_ || !isNameStart(*at_)) return false;
    while (at_ != end_ && isNameChar(*at_)) {
      if (length == kLongestName) return false;
      name[length++] = static_cast<char>(*at_++);
    }
    name[length] = '\0';
    return true;
  }
  // A text: where it starts and ends.
  bool text(const char16_t** start, const char16_t** end) {
    *start = at_;
    while (at_ != end_ && isPlainTextChar(*at_)) ++at_;
    *end = at_;
    return true;
  }
  // "</" already read: the end tag of |name|.
  bool endTag(const char* name) {
    char closing[kLongestName + 1];
    return this->name(closing) && std::strcmp(closing, name) == 0 && next(u'>');
  }

 private:
  const char16_t* at_;
  const char16_t* end_;
};

// The index of |name| among the |count| |names|, or |count|.
size_t indexOf(const char* name, const char* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (name[0] == names[i][0] && std::strcmp(name, names[i]) == 0) return i;
  }
  return count;
}

// One child element, its start tag's "<" already read; its text goes to |texts| when it
// is the first child of a wanted name (of repeated elements the first counts).
bool child(Cursor& cursor, const char* const* names, size_t count,
           std::optional<NativeString>* texts) {
  char name[kLongestName + 1];
  if (!cursor.name(name)) return false;
  const size_t index = indexOf(name, names, count);
  const bool wanted = index < count && !texts[index];
  if (cursor.next(u'/')) {  // <name/>
    if (wanted) texts[index].emplace();
    return cursor.next(u'>');
  }
  const char16_t* start = nullptr;
  const char16_t* end = nullptr;
  if (!cursor.next(u'>') || !cursor.text(&start, &end) || !cursor.next(u'<') ||
      !cursor.next(u'/') || !cursor.endTag(name)) {
    return false;
  }
  if (wanted) texts[index].emplace(start, end);
  return true;
}

bool readBody(Cursor& cursor, const char* parent, const char* const* names, size_t count,
              std::optional<NativeString>* texts) {
  // The root's start tag.
  char name[kLongestName + 1];
  cursor.skipBlanks();
  if (!cursor.next(u'<') || !cursor.name(name) || std::strcmp(name, parent) != 0 ||
      !cursor.next(u'>')) {
    return false;
  }
  // Its children, up to its end tag, and nothing but blanks after it.
  while (true) {
    cursor.skipBlanks();
    if (!cursor.next(u'<')) return false;
    if (cursor.next(u'/')) break;
    if (!child(cursor, names, count, texts)) return false;
  }
  if (!cursor.endTag(parent)) return false;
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
