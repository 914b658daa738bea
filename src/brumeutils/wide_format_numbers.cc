#include "brumeutils/wide_format_numbers.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

// Numbers are formatted by the C library's snprintf from a rebuilt narrow directive: the
// value is read at the size the directive names and handed over as long long (or double),
// so that one snprintf directive per conversion covers every size.
namespace brume {
namespace format_detail {
namespace {

// The narrow directive handed to snprintf: flags, width and precision as given, with
// |lengthModifier| and |conversion|.
std::string narrowDirective(const Spec& spec, const char* lengthModifier, char conversion) {
  std::string directive = "%";
  if (spec.left) directive += '-';
  if (spec.plus) directive += '+';
  if (spec.space) directive += ' ';
  if (spec.alternate) directive += '#';
  if (spec.zero) directive += '0';
  if (spec.width > 0) directive += std::to_string(spec.width);
  if (spec.precision >= 0) directive += "." + std::to_string(spec.precision);
  directive += lengthModifier;
  directive += conversion;
  return directive;
}

template <typename Value>
std::string snprintfText(const std::string& directive, Value value) {
  const int length = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (length <= 0) return std::string();  // too wide to format: written as nothing
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(&text[0], text.size(), directive.c_str(), value);
  text.resize(static_cast<size_t>(length));
  return text;
}

long long readSigned(Size size, Args& args) {
  switch (size) {
    case Size::kChar:
      return static_cast<signed char>(va_arg(args.list, int));
    case Size::kShort:
      return static_cast<short>(va_arg(args.list, int));
    case Size::kLong:
      return va_arg(args.list, long);
    case Size::kLongLong:
    case Size::kLongDouble:  // "%Ld" is taken as long long, as the C library does
      return va_arg(args.list, long long);
    case Size::kSizeT:
      return static_cast<long long>(va_arg(args.list, std::make_signed_t<size_t>));
    case Size::kIntMax:
      return static_cast<long long>(va_arg(args.list, intmax_t));
    case Size::kPtrDiff:
      return static_cast<long long>(va_arg(args.list, ptrdiff_t));
    case Size::kInt32:
      return static_cast<int32_t>(va_arg(args.list, int32_t));
    default:
      return va_arg(args.list, int);
  }
}

unsigned long long readUnsigned(Size size, Args& args) {
  switch (size) {
    case Size::kChar:
      return static_cast<unsigned char>(va_arg(args.list, unsigned int));
    case Size::kShort:
      return static_cast<unsigned short>(va_arg(args.list, unsigned int));
    case Size::kLong:
      return va_arg(args.list, unsigned long);
    case Size::kLongLong:
    case Size::kLongDouble:
      return va_arg(args.list, unsigned long long);
    case Size::kSizeT:
      return static_cast<unsigned long long>(va_arg(args.list, size_t));
    case Size::kIntMax:
      return static_cast<unsigned long long>(va_arg(args.list, uintmax_t));
    case Size::kPtrDiff:
      return static_cast<unsigned long long>(va_arg(args.list, std::make_unsigned_t<ptrdiff_t>));
    case Size::kInt32:
      return static_cast<uint32_t>(va_arg(args.list, uint32_t));
    default:
      return va_arg(args.list, unsigned int);
  }
}

// Pointers print as the platform's wide printf does: upper-case hexadecimal digits,
// zero-filled to the pointer's width, without a prefix.
std::string pointerText(const void* pointer) {
  const int digits = static_cast<int>(sizeof(void*) * 2);
  char buffer[2 * sizeof(uintptr_t) + 1];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits,
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  return buffer;
}

std::string padded(const Spec& spec, const std::string& body) {
  const size_t width = static_cast<size_t>(spec.width);
  if (body.size() >= width) return body;
  const std::string padding(width - body.size(), ' ');
  return spec.left ? body + padding : padding + body;
}

// A bare "%d" or "%u" (no flags, width or precision), the common case of a log line,
// without building a directive for snprintf: the same digits.
bool bareDecimal(const Spec& spec) {
  return !spec.left && !spec.plus && !spec.space && !spec.alternate && !spec.zero &&
         spec.width == 0 && spec.precision < 0;
}

template <typename Value>
std::string decimalText(Value value) {
  char buffer[24];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

}  // namespace

std::string formatNumber(const Spec& spec, Args& args) {
  if (bareDecimal(spec)) {
    if (spec.conversion == 'd' || spec.conversion == 'i') {
      return decimalText(readSigned(spec.size, args));
    }
    if (spec.conversion == 'u') return decimalText(readUnsigned(spec.size, args));
  }
  switch (spec.conversion) {
    case 'd':
    case 'i':
      return snprintfText(narrowDirective(spec, "ll", 'd'), readSigned(spec.size, args));
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      return snprintfText(narrowDirective(spec, "ll", spec.conversion),
                          readUnsigned(spec.size, args));
    case 'p':
      return padded(spec, pointerText(va_arg(args.list, const void*)));
    default:  // e E f F g G a A
      if (spec.size == Size::kLongDouble) {
        return snprintfText(narrowDirective(spec, "L", spec.conversion),
                            va_arg(args.list, long double));
      }
      return snprintfText(narrowDirective(spec, "", spec.conversion), va_arg(args.list, double));
  }
}

}  // namespace format_detail
}  // namespace brume
