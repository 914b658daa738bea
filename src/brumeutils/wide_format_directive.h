#pragma once
// The parsed form of one printf directive, shared by the printf engine (wide_format.cc)
// and its number formatting (wide_format_numbers.cc). Private to brumeutils.
#include <climits>
#include <cstdarg>

namespace brume {
namespace format_detail {

// va_list may be an array type; wrapping it lets every helper advance the same list.
struct Args {
  va_list list;
};

// The argument size named by a directive.
enum class Size {
  kNone,
  kChar,
  kShort,
  kLong,
  kLongLong,
  kSizeT,
  kIntMax,
  kPtrDiff,
  kInt32,
  kLongDouble,
  kWide
};

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Size size = Size::kNone;
  bool narrowPrefix = false;  // 'h' given: the string or character argument is narrow
  char conversion = 0;
};

// Parsing, |p| pointing after the '%'. Each step leaves |p| after what it read.

template <typename CharT>
bool isDigit(CharT c) {
  return c >= CharT('0') && c <= CharT('9');
}

// Reads a decimal number, saturating at INT_MAX instead of overflowing.
template <typename CharT>
int readNumber(const CharT*& p) {
  long long value = 0;
  while (isDigit(*p)) {
    value = value * 10 + (*p - CharT('0'));
    if (value > INT_MAX) value = INT_MAX;
    ++p;
  }
  return static_cast<int>(value);
}

template <typename CharT>
void parseFlags(const CharT*& p, Spec& spec) {
  for (;; ++p) {
    switch (*p) {
      case CharT('-'):
        spec.left = true;
        break;
      case CharT('+'):
        spec.plus = true;
        break;
      case CharT(' '):
        spec.space = true;
        break;
      case CharT('#'):
        spec.alternate = true;
        break;
      case CharT('0'):
        spec.zero = true;
        break;
      default:
        return;
    }
  }
}

// Width and precision; "*" takes an int argument (a negative width means left-aligned,
// a negative precision means none).
template <typename CharT>
void parseWidthAndPrecision(const CharT*& p, Spec& spec, Args& args) {
  if (*p == CharT('*')) {
    ++p;
    const long long width = va_arg(args.list, int);
    if (width < 0) spec.left = true;
    spec.width = static_cast<int>(width < 0 ? (-width > INT_MAX ? INT_MAX : -width) : width);
  } else {
    spec.width = readNumber(p);
  }
  if (*p != CharT('.')) return;
  ++p;
  if (*p == CharT('*')) {
    ++p;
    const int precision = va_arg(args.list, int);
    spec.precision = precision < 0 ? -1 : precision;
  } else {
    spec.precision = readNumber(p);
  }
}

template <typename CharT>
void parseSize(const CharT*& p, Spec& spec) {
  switch (*p) {
    case CharT('h'):
      ++p;
      spec.narrowPrefix = true;
      spec.size = Size::kShort;
      if (*p == CharT('h')) {
        ++p;
        spec.size = Size::kChar;
      }
      return;
    case CharT('l'):
      ++p;
      spec.size = Size::kLong;
      if (*p == CharT('l')) {
        ++p;
        spec.size = Size::kLongLong;
      }
      return;
    case CharT('w'):
      ++p;
      spec.size = Size::kWide;
      return;
    case CharT('L'):
      ++p;
      spec.size = Size::kLongDouble;
      return;
    case CharT('z'):
      ++p;
      spec.size = Size::kSizeT;
      return;
    case CharT('j'):
      ++p;
      spec.size = Size::kIntMax;
      return;
    case CharT('t'):
      ++p;
      spec.size = Size::kPtrDiff;
      return;
    case CharT('I'):
      ++p;
      if (p[0] == CharT('6') && p[1] == CharT('4')) {
        p += 2;
        spec.size = Size::kLongLong;
      } else if (p[0] == CharT('3') && p[1] == CharT('2')) {
        p += 2;
        spec.size = Size::kInt32;
      } else {
        spec.size = Size::kPtrDiff;  // pointer-sized
      }
      return;
    default:
      return;
  }
}

// Reads flags, width, precision and size; |spec.conversion| is left for the caller.
template <typename CharT>
void parseDirective(const CharT*& p, Spec& spec, Args& args) {
  parseFlags(p, spec);
  parseWidthAndPrecision(p, spec, args);
  parseSize(p, spec);
}

}  // namespace format_detail
}  // namespace brume
