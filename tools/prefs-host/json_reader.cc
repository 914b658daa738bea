#include "json_reader.h"

#include <set>

#include "brumeutils/utf.h"
#include "display_names.h"

namespace {

constexpr int kDeepestNesting = 64;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool document(JsonValue* value, JsonError* error) {
    if (text_.substr(0, 3) == kByteOrderMark) advance(3);
    skipSpace();
    if (!readValue(value, 0)) return report(error);
    skipSpace();
    if (at_ < text_.size()) {
      fail("text after the end of the JSON value");
      return report(error);
    }
    return true;
  }

 private:
  bool report(JsonError* error) {
    *error = error_;
    return false;
  }

  bool fail(const std::string& what) {
    if (error_.what.empty()) error_ = {line_, column_, what};
    return false;
  }

  bool atEnd() const { return at_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[at_]; }

  // Moves over |count| bytes, counting lines and characters (not UTF-8 continuation bytes).
  void advance(size_t count = 1) {
    for (; count > 0 && !atEnd(); --count, ++at_) {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '\n') {
        ++line_;
        column_ = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++column_;
      }
    }
  }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      advance();
    }
  }

  bool literal(const char* word) {
    const std::string_view expected(word);
    if (text_.substr(at_, expected.size()) != expected) {
      return fail("not a JSON value (a string, number, object, array, true, false or null)");
    }
    advance(expected.size());
    return true;
  }

  bool readValue(JsonValue* value, int depth) {
    value->line = line_;
    value->column = column_;
    if (atEnd()) return fail("the text ends where a value is expected");
    switch (peek()) {
      case '{':
        value->type = JsonValue::Type::kObject;
        return readObject(value, depth + 1);
      case '[':
        value->type = JsonValue::Type::kArray;
        return readArray(value, depth + 1);
      case '"':
        value->type = JsonValue::Type::kString;
        return readString(&value->string);
      case 't':
        value->type = JsonValue::Type::kBoolean;
        value->boolean = true;
        return literal("true");
      case 'f':
        value->type = JsonValue::Type::kBoolean;
        return literal("false");
      case 'n':
        value->type = JsonValue::Type::kNull;
        return literal("null");
      default:
        value->type = JsonValue::Type::kNumber;
        return readNumber(&value->number);
    }
  }

  bool digits() {
    if (atEnd() || peek() < '0' || peek() > '9') return fail("a number needs a digit here");
    while (!atEnd() && peek() >= '0' && peek() <= '9') advance();
    return true;
  }

  bool readNumber(std::string* number) {
    const size_t start = at_;
    if (peek() == '-') advance();
    if (peek() == '0') {
      advance();
    } else if (peek() >= '1' && peek() <= '9') {
      digits();
    } else {
      return fail("not a JSON value (a string, number, object, array, true, false or null)");
    }
    if (peek() == '.') {
      advance();
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      advance();
      if (peek() == '+' || peek() == '-') advance();
      if (!digits()) return false;
    }
    *number = std::string(text_.substr(start, at_ - start));
    return true;
  }

  bool hexUnit(char16_t* unit) {
    *unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = peek();
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return fail("\\u needs four hexadecimal digits");
      *unit = static_cast<char16_t>(*unit * 16 + digit);
      advance();
    }
    return true;
  }

  bool escape(NativeString* out) {
    const int line = line_;
    const int column = column_;
    advance();  // the backslash
    const char c = peek();
    const char* const simple = "\"\\/bfnrt";
    const char16_t meanings[] = {u'"', u'\\', u'/', u'\b', u'\f', u'\n', u'\r', u'\t'};
    for (int i = 0; simple[i] != '\0'; ++i) {
      if (c == simple[i]) {
        out->push_back(meanings[i]);
        advance();
        return true;
      }
    }
    if (c != 'u') {
      error_ = {line, column,
                "unknown escape in a string (\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t, \\uXXXX)"};
      return false;
    }
    advance();
    char16_t unit = 0;
    if (!hexUnit(&unit)) return false;
    out->push_back(unit);
    return true;
  }

  // One UTF-8 sequence of the text into |out|; false at ill-formed UTF-8.
  bool character(NativeString* out) {
    size_t length = 1;
    const unsigned char lead = static_cast<unsigned char>(peek());
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    const std::string_view sequence = text_.substr(at_, length);
    if (!brume::isWellFormedUtf8(sequence)) return fail("the text is not UTF-8 here");
    out->append(brume::utf8ToUtf16(sequence));
    advance(length);
    return true;
  }

  bool readString(NativeString* out) {
    advance();  // the opening quote
    for (;;) {
      if (atEnd()) return fail("a string is not closed");
      const unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        advance();
        return true;
      }
      if (c < 0x20) return fail("a control character in a string must be escaped");
      if (c == '\\') {
        if (!escape(out)) return false;
      } else if (c < 0x80) {
        out->push_back(c);
        advance();
      } else if (!character(out)) {
        return false;
      }
    }
  }

  bool readArray(JsonValue* value, int depth) {
    if (depth > kDeepestNesting) return fail("nested deeper than 64 levels");
    advance();
    skipSpace();
    if (peek() == ']') {
      advance();
      return true;
    }
    for (;;) {
      value->items.emplace_back();
      if (!readValue(&value->items.back(), depth)) return false;
      skipSpace();
      if (peek() == ']') {
        advance();
        return true;
      }
      if (peek() != ',') return fail("expected ',' or ']' after an array item");
      advance();
      skipSpace();
    }
  }

  bool readObject(JsonValue* value, int depth) {
    if (depth > kDeepestNesting) return fail("nested deeper than 64 levels");
    advance();
    skipSpace();
    if (peek() == '}') {
      advance();
      return true;
    }
    std::set<NativeString> names;
    for (;;) {
      if (peek() != '"') return fail("expected a member name in double quotes");
      const int nameLine = line_;
      const int nameColumn = column_;
      NativeString name;
      if (!readString(&name)) return false;
      if (!names.insert(name).second) {
        error_ = {nameLine, nameColumn,
                  "the member " + jsonString(name) + " is given twice in one object"};
        return false;
      }
      skipSpace();
      if (peek() != ':') return fail("expected ':' after a member name");
      advance();
      skipSpace();
      value->members.emplace_back(std::move(name), JsonValue());
      if (!readValue(&value->members.back().second, depth)) return false;
      skipSpace();
      if (peek() == '}') {
        advance();
        return true;
      }
      if (peek() != ',') return fail("expected ',' or '}' after an object member");
      advance();
      skipSpace();
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
  int column_ = 1;
  JsonError error_;
};

}  // namespace

const char* jsonTypeName(JsonValue::Type type) {
  switch (type) {
    case JsonValue::Type::kNull:
      return "null";
    case JsonValue::Type::kBoolean:
      return "a boolean";
    case JsonValue::Type::kNumber:
      return "a number";
    case JsonValue::Type::kString:
      return "a string";
    case JsonValue::Type::kArray:
      return "an array";
    case JsonValue::Type::kObject:
      return "an object";
  }
  return "a value";
}

bool parseJson(std::string_view text, JsonValue* value, JsonError* error) {
  return Reader(text).document(value, error);
}
