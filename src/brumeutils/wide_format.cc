#include "brumeutils/wide_format.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "brumeutils/utf.h"
#include "brumeutils/wide_format_directive.h"
#include "brumeutils/wide_format_numbers.h"

// One engine for both character types. Each directive is parsed into a Spec; strings and
// characters are written here (converting between UTF-8 and UTF-16 where the argument's
// kind differs from the output's), numbers by wide_format_numbers.cc as ASCII, widened here.
namespace brume {
namespace {

using format_detail::Args;
using format_detail::Size;
using format_detail::Spec;

constexpr std::string_view kNullText = "(null)";

// Whether a string or character argument of |spec| is UTF-16 for an output of CharT:
// explicit 'h' means narrow and 'l'/'w' wide; otherwise lower case takes the output's own
// kind and upper case ('S', 'C') the other one.
template <typename CharT>
bool argumentIsWide(const Spec& spec) {
  if (spec.narrowPrefix) return false;
  if (spec.size == Size::kLong || spec.size == Size::kLongLong || spec.size == Size::kWide) {
    return true;
  }
  const bool upper = spec.conversion == 'S' || spec.conversion == 'C';
  const bool outputWide = std::is_same_v<CharT, char16_t>;
  return upper ? !outputWide : outputWide;
}

// Appends to a text it is given, so that a caller can reuse one buffer for many lines.
template <typename CharT>
class Writer {
 public:
  using Text = std::basic_string<CharT>;

  explicit Writer(Text& out) : out_(out) {}

  Text& text() { return out_; }

  // Appends text already in the output's form padded to the directive's width, without a
  // copy of its own.
  void appendPadded(const Spec& spec, std::basic_string_view<CharT> body) {
    const size_t width = static_cast<size_t>(spec.width);
    const size_t padding = body.size() < width ? width - body.size() : 0;
    if (padding != 0 && !spec.left) out_.append(padding, CharT(' '));
    out_.append(body.data(), body.size());
    if (padding != 0 && spec.left) out_.append(padding, CharT(' '));
  }

  void appendRaw(const CharT* begin, const CharT* end) {
    out_.append(begin, static_cast<size_t>(end - begin));
  }

  void appendPadded(const Spec& spec, const Text& body) {
    appendPadded(spec, std::basic_string_view<CharT>(body));
  }

  // ASCII text from snprintf, already padded by it.
  void appendAscii(const std::string& ascii) {
    if constexpr (std::is_same_v<CharT, char>) {
      out_.append(ascii);
    } else {
      for (char c : ascii) out_.push_back(static_cast<CharT>(static_cast<unsigned char>(c)));
    }
  }

 private:
  Text& out_;
};

// Converts narrow or wide source text into the output's form.
template <typename CharT>
std::basic_string<CharT> toOutput(std::string_view narrow);
template <>
String toOutput<char>(std::string_view narrow) {
  return String(narrow);
}
template <>
NativeString toOutput<char16_t>(std::string_view narrow) {
  return utf8ToUtf16(narrow);
}
template <typename CharT>
std::basic_string<CharT> toOutput(std::u16string_view wide);
template <>
String toOutput<char>(std::u16string_view wide) {
  return utf16ToUtf8(wide);
}
template <>
NativeString toOutput<char16_t>(std::u16string_view wide) {
  return NativeString(wide);
}

// Reads at most |limit| units of a zero-terminated string (it need not be terminated
// within the limit).
template <typename SourceT>
std::basic_string_view<SourceT> boundedView(const SourceT* s, int limit) {
  size_t length = 0;
  if (limit < 0) {
    length = std::char_traits<SourceT>::length(s);
  } else {
    while (length < static_cast<size_t>(limit) && s[length]) ++length;
  }
  return std::basic_string_view<SourceT>(s, length);
}

// The first '%' or the terminating zero at or after |p|: for a narrow format the C
// library's search, which looks at many bytes a step.
const char* nextDirective(const char* p) {
  const char* percent = std::strchr(p, '%');
  return percent != nullptr ? percent : p + std::strlen(p);
}
const char16_t* nextDirective(const char16_t* p) {
  while (*p && *p != u'%') ++p;
  return p;
}

template <typename CharT>
void writeString(const Spec& spec, Args& args, Writer<CharT>& writer) {
  const bool sameKind = argumentIsWide<CharT>(spec) == std::is_same_v<CharT, char16_t>;
  std::basic_string<CharT> body;
  if (argumentIsWide<CharT>(spec)) {
    const char16_t* s = va_arg(args.list, const char16_t*);
    if (s == nullptr) {
      body = toOutput<CharT>(
          kNullText.substr(0, spec.precision < 0 ? kNullText.size() : spec.precision));
    } else {
      std::u16string_view view = boundedView(s, spec.precision);
      if constexpr (std::is_same_v<CharT, char16_t>) {
        return writer.appendPadded(spec, view);
      }
      // A pair cut by the precision is dropped rather than turned into U+FFFD.
      if (!sameKind && spec.precision >= 0) view = view.substr(0, utf16CompletePrefix(view));
      body = toOutput<CharT>(view);
    }
  } else {
    const char* s = va_arg(args.list, const char*);
    if (s == nullptr) {
      body = toOutput<CharT>(
          kNullText.substr(0, spec.precision < 0 ? kNullText.size() : spec.precision));
    } else {
      std::string_view view = boundedView(s, spec.precision);
      if constexpr (std::is_same_v<CharT, char>) {
        return writer.appendPadded(spec, view);
      }
      if (!sameKind && spec.precision >= 0) view = view.substr(0, utf8CompletePrefix(view));
      body = toOutput<CharT>(view);
    }
  }
  writer.appendPadded(spec, body);
}

template <typename CharT>
void writeCharacter(const Spec& spec, Args& args, Writer<CharT>& writer) {
  // Both kinds arrive promoted to int.
  const int value = va_arg(args.list, int);
  std::basic_string<CharT> body;
  if (argumentIsWide<CharT>(spec)) {
    const char16_t unit = static_cast<char16_t>(value);
    body = toOutput<CharT>(std::u16string_view(&unit, 1));
  } else {
    const char byte = static_cast<char>(value);
    body = toOutput<CharT>(std::string_view(&byte, 1));
  }
  writer.appendPadded(spec, body);
}

template <typename CharT>
char asciiConversion(CharT c) {
  return (c > 0 && c < 0x80) ? static_cast<char>(c) : '\0';
}

// Writes one directive; |p| points after the '%' and is left after the directive.
template <typename CharT>
void writeDirective(const CharT* directiveStart, const CharT*& p, Args& args,
                    Writer<CharT>& writer) {
  Spec spec;
  format_detail::parseDirective(p, spec, args);
  spec.conversion = asciiConversion(*p);
  switch (spec.conversion) {
    case 's':
    case 'S':
      ++p;
      writeString(spec, args, writer);
      return;
    case 'c':
    case 'C':
      ++p;
      writeCharacter(spec, args, writer);
      return;
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'p':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      ++p;
      writer.appendAscii(format_detail::formatNumber(spec, args));
      return;
    case '%':
      ++p;
      writer.text().push_back(CharT('%'));
      return;
    case 'n':
      // Never written through: the pointer is consumed so later arguments stay aligned.
      ++p;
      (void)va_arg(args.list, void*);
      return;
    default:
      // Unknown or cut-off directive: shown as written, no argument consumed.
      if (*p) ++p;
      writer.appendRaw(directiveStart, p);
      return;
  }
}

template <typename CharT>
void formatInto(std::basic_string<CharT>& out, const CharT* format, va_list list) {
  Writer<CharT> writer(out);
  if (format == nullptr) return;
  Args args;
  va_copy(args.list, list);
  try {
    const CharT* p = format;
    while (*p) {
      const CharT* literal = p;
      p = nextDirective(p);
      writer.appendRaw(literal, p);
      if (!*p) break;
      const CharT* directiveStart = p++;
      writeDirective(directiveStart, p, args, writer);
    }
  } catch (const std::exception&) {
    // Only an absurd width or precision gets here (allocation refused or too long for a
    // string): the text written so far is kept.
  }
  va_end(args.list);
}

template <typename CharT>
std::basic_string<CharT> formatWith(const CharT* format, va_list list) {
  std::basic_string<CharT> out;
  formatInto(out, format, list);
  return out;
}

}  // namespace

NativeString formatWide(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  NativeString text = formatWideV(format, args);
  va_end(args);
  return text;
}

NativeString formatWideV(const char16_t* format, va_list args) { return formatWith(format, args); }

String formatNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  String text = formatNarrowV(format, args);
  va_end(args);
  return text;
}

String formatNarrowV(const char* format, va_list args) { return formatWith(format, args); }

void appendFormatWideV(NativeString& out, const char16_t* format, va_list args) {
  formatInto(out, format, args);
}

void appendFormatNarrowV(String& out, const char* format, va_list args) {
  formatInto(out, format, args);
}

}  // namespace brume
