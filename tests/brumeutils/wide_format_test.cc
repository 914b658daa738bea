#include "brumeutils/wide_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using brume::formatWide;

// formatNarrow carries the C library's format check, which knows neither "%ls" with a
// UTF-16 argument nor "I64"; the tests reach the engine through this unchecked door.
String narrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  String text = brume::formatNarrowV(format, args);
  va_end(args);
  return text;
}

struct WideCase {
  const char* name;
  NativeString expected;
  std::function<NativeString()> format;
};

struct NarrowCase {
  const char* name;
  String expected;
  std::function<String()> format;
};

const char16_t kUnterminated[3] = {u'a', u'b', u'c'};
const char kUnterminatedNarrow[3] = {'x', 'y', 'z'};

TEST(WideFormatTest, WideFormatTable) {
  const WideCase cases[] = {
      {"plain text", u"no directives", [] { return formatWide(u"no directives"); }},
      {"int", u"42", [] { return formatWide(u"%d", 42); }},
      {"width, left, zero", u"   42|42   |00042|-0042",
       [] { return formatWide(u"%5d|%-5d|%05d|%05i", 42, 42, 42, -42); }},
      {"plus and space", u"+5  5 -5", [] { return formatWide(u"%+d % d %+d", 5, 5, -5); }},
      {"hex, octal, alternate", u"ff FF 0xff 0XFF 10 010",
       [] { return formatWide(u"%x %X %#x %#X %o %#o", 255, 255, 255, 255, 8, 8); }},
      {"unsigned max", u"4294967295", [] { return formatWide(u"%u", 4294967295u); }},
      {"int precision", u"007|  007", [] { return formatWide(u"%.3d|%5.3d", 7, 7); }},
      {"ll", u"-9223372036854775808 18446744073709551615",
       [] { return formatWide(u"%lld %llu", LLONG_MIN, ULLONG_MAX); }},
      {"I64", u"-5 18446744073709551615 ffffffffffffffff",
       [] { return formatWide(u"%I64d %I64u %I64x", -5LL, ULLONG_MAX, ULLONG_MAX); }},
      {"I32", u"-7 4294967295",
       [] { return formatWide(u"%I32d %I32u", int32_t{-7}, uint32_t{4294967295u}); }},
      {"l", u"-3 3", [] { return formatWide(u"%ld %lu", -3L, 3UL); }},
      {"h and hh truncate", u"1 1 255 -1",
       [] { return formatWide(u"%hd %hhd %hhu %hd", 65537, 257, 511, 65535); }},
      {"z j t", u"123 -9 -4",
       [] { return formatWide(u"%zu %jd %td", size_t{123}, intmax_t{-9}, ptrdiff_t{-4}); }},
      {"I alone is pointer-sized", u"77", [] { return formatWide(u"%Iu", size_t{77}); }},
      {"star width", u"    42", [] { return formatWide(u"%*d", 6, 42); }},
      {"negative star width is left", u"1   |", [] { return formatWide(u"%*d|", -4, 1); }},
      {"star precision", u"007", [] { return formatWide(u"%.*d", 3, 7); }},
      {"negative star precision is none", u"abc", [] { return formatWide(u"%.*s", -1, u"abc"); }},
      {"wide %s takes UTF-16", u"h\u00e9llo", [] { return formatWide(u"%s", u"h\u00e9llo"); }},
      {"wide %ls takes UTF-16", u"x\U0001F600", [] { return formatWide(u"%ls", u"x\U0001F600"); }},
      {"wide %ws takes UTF-16", u"w", [] { return formatWide(u"%ws", u"w"); }},
      {"wide %hs takes UTF-8", u"h\u00e9", [] { return formatWide(u"%hs", "h\xc3\xa9"); }},
      {"wide %S takes UTF-8", u"\U0001F600", [] { return formatWide(u"%S", "\xf0\x9f\x98\x80"); }},
      {"wide %hs invalid UTF-8", u"a\uFFFDb",
       [] {
         return formatWide(u"%hs",
                           "a\xff"
                           "b");
       }},
      {"null wide string", u"(null)",
       [] { return formatWide(u"%s", static_cast<const char16_t*>(nullptr)); }},
      {"null narrow string", u"(null)",
       [] { return formatWide(u"%hs", static_cast<const char*>(nullptr)); }},
      {"null string with precision", u"(nu",
       [] { return formatWide(u"%.3s", static_cast<const char16_t*>(nullptr)); }},
      {"string width", u"   ab|ab   |", [] { return formatWide(u"%5s|%-5s|", u"ab", u"ab"); }},
      {"string precision", u"ab", [] { return formatWide(u"%.2s", u"abcdef"); }},
      {"precision bounds the read", u"abc|xyz",
       [] { return formatWide(u"%.3s|%.3hs", kUnterminated, kUnterminatedNarrow); }},
      {"precision counts UTF-8 units, cut sequence dropped", u"|\u00e9",
       [] { return formatWide(u"%.1hs|%.2hs", "\xc3\xa9x", "\xc3\xa9x"); }},
      {"wide char", u"\u00e9", [] { return formatWide(u"%c", static_cast<int>(u'\u00e9')); }},
      {"narrow char", u"A", [] { return formatWide(u"%hc", 'A'); }},
      {"char width", u"  x|y  ", [] { return formatWide(u"%3c|%-3c", u'x', u'y'); }},
      {"floats", u"1.500000 3.14 1.234568e+04 1.234568E+04",
       [] { return formatWide(u"%f %.2f %e %E", 1.5, 3.14159, 12345.678, 12345.678); }},
      {"g and G", u"0.0001 1E-10", [] { return formatWide(u"%g %G", 0.0001, 1e-10); }},
      {"hex floats", u"0x1p+0 0X1P+1", [] { return formatWide(u"%a %A", 1.0, 2.0); }},
      {"float flags", u"-003.142|+2.5", [] { return formatWide(u"%08.3f|%+.1f", -3.14159, 2.5); }},
      {"long double", u"2.50", [] { return formatWide(u"%.2Lf", 2.5L); }},
      {"percent", u"100% %", [] { return formatWide(u"100%% %%"); }},
      {"%n writes nothing and keeps arguments aligned", u"ab5",
       [] {
         int untouched = 99;
         NativeString text = formatWide(u"a%nb%d", &untouched, 5);
         return untouched == 99 ? text : NativeString(u"written");
       }},
      {"unknown conversion is literal", u"%y|%5y|%-#q3",
       [] { return formatWide(u"%y|%5y|%-#q%d", 3); }},
      {"cut-off directive is literal", u"abc%", [] { return formatWide(u"abc%"); }},
      {"cut-off directive with flags", u"abc%-5", [] { return formatWide(u"abc%-5"); }},
      {"null format", u"", [] { return formatWide(nullptr); }},
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(c.expected, c.format()) << c.name;
  }
}

TEST(WideFormatTest, PointerIsUpperHexZeroFilledToPointerWidth) {
  void* pointer = reinterpret_cast<void*>(uintptr_t{0xAB12});
  const String digits(sizeof(void*) * 2 - 4, '0');
  const NativeString expected = NativeString(digits.begin(), digits.end()) + u"AB12";
  EXPECT_EQ(expected, formatWide(u"%p", pointer));
  EXPECT_EQ(String(digits) + "AB12", narrow("%p", pointer));
}

TEST(WideFormatTest, NarrowFormatTable) {
  const NarrowCase cases[] = {
      {"%s takes UTF-8", "h\xc3\xa9", [] { return narrow("%s", "h\xc3\xa9"); }},
      {"%hs takes UTF-8", "abc", [] { return narrow("%hs", "abc"); }},
      {"%ls takes UTF-16", "\xc3\xa9\xf0\x9f\x98\x80",
       [] { return narrow("%ls", u"\u00e9\U0001F600"); }},
      {"%S takes UTF-16", "x", [] { return narrow("%S", u"x"); }},
      {"lone surrogate becomes U+FFFD", "\xef\xbf\xbd", [] { return narrow("%ls", u"\xD800"); }},
      {"null narrow", "(null)", [] { return narrow("%s", static_cast<const char*>(nullptr)); }},
      {"null wide", "(null)", [] { return narrow("%ls", static_cast<const char16_t*>(nullptr)); }},
      {"precision cuts a pair whole", "a|a\xf0\x9f\x98\x80",
       [] { return narrow("%.2ls|%.3ls", u"a\U0001F600", u"a\U0001F600"); }},
      {"same-kind precision counts bytes", "h\xc3", [] { return narrow("%.2s", "h\xc3\xa9"); }},
      {"width counts output units", " \xc3\xa9", [] { return narrow("%3ls", u"\u00e9"); }},
      {"wide char", "\xc3\xa9", [] { return narrow("%lc", static_cast<int>(u'\u00e9')); }},
      {"%C takes a wide char", "Z", [] { return narrow("%C", static_cast<int>(u'Z')); }},
      {"char", "q", [] { return narrow("%c", 'q'); }},
      {"numbers", "  3.1|-12   |ff|-5",
       [] { return narrow("%5.1f|%-6lld|%I64x|%I32d", 3.14, -12LL, 255ULL, int32_t{-5}); }},
      {"star width and precision", "  abc", [] { return narrow("%*.*s", 5, 3, "abcdef"); }},
      {"unknown conversion", "%k", [] { return narrow("%k"); }},
  };
  for (const NarrowCase& c : cases) {
    EXPECT_EQ(c.expected, c.format()) << c.name;
  }
}

// The directive's text in the C library's spelling, and the engine's answers for it in a
// narrow and a wide format; the three must agree.
template <typename Value>
void expectSameAsCLibrary(const std::string& directive, Value value) {
  char expected[512];
  std::snprintf(expected, sizeof expected, directive.c_str(), value);
  EXPECT_EQ(String(expected), narrow(directive.c_str(), value)) << directive;
  const NativeString wideDirective(directive.begin(), directive.end());
  const String ascii(expected);
  EXPECT_EQ(NativeString(ascii.begin(), ascii.end()), formatWide(wideDirective.c_str(), value))
      << directive;
}

TEST(WideFormatTest, NumbersMatchTheCLibrary) {
  const char* const kFlags[] = {"", "-", "+", " ", "#", "0", "-0", "+0", "#0", " -", "-+ #0"};
  const char* const kWidths[] = {"", "1", "7"};
  const char* const kPrecisions[] = {"", ".", ".0", ".3"};
  const int kInts[] = {0, 1, -1, 42, INT_MIN, INT_MAX};
  const long long kLongLongs[] = {LLONG_MIN, LLONG_MAX, -1};
  const double kDoubles[] = {0.0, -0.0, 1.5, -3.14159, 2.5, 1e300, 1e-300, HUGE_VAL, NAN};
  for (const char* flags : kFlags) {
    for (const char* width : kWidths) {
      for (const char* precision : kPrecisions) {
        const std::string head = std::string("%") + flags + width + precision;
        for (const char conversion : std::string("diuxXo")) {
          for (const int value : kInts) expectSameAsCLibrary(head + conversion, value);
          for (const long long value : kLongLongs) {
            expectSameAsCLibrary(head + "ll" + conversion, value);
          }
        }
        for (const char conversion : std::string("fFeEgGaA")) {
          for (const double value : kDoubles) expectSameAsCLibrary(head + conversion, value);
        }
        expectSameAsCLibrary(head + "c", 'q');
      }
    }
  }
}

TEST(WideFormatTest, SizesReadTheirArgumentAndStarsTheirInts) {
  const NarrowCase cases[] = {
      {"negative hex by size", "ff ffff ffffffff ffffffffffffffff",
       [] { return narrow("%hhx %hx %x %llx", -1, -1, -1, -1LL); }},
      {"negative octal and unsigned by size", "377 65535 4294967295",
       [] { return narrow("%hho %hu %u", -1, -1, -1); }},
      {"%.0d of zero is empty, also padded", "||   |", [] { return narrow("|%.0d|%3.0d|", 0, 0); }},
      {"'0' is ignored with a precision", "   07|-07  ",
       [] { return narrow("%05.2d|%-05.2d", 7, -7); }},
      {"'0' is ignored with '-'", "-7   |1.5  ", [] { return narrow("%-05d|%-05.1f", -7, 1.5); }},
      {"negative star width means '-'", "7   |x  |",
       [] { return narrow("%*d|%*c|", -4, 7, -3, 'x'); }},
      {"star width with '0'", "-0007", [] { return narrow("%0*d", 5, -7); }},
      {"negative star precision means none", "3.141593|abcdef",
       [] { return narrow("%.*f|%.*s", -2, 3.14159265, -1, "abcdef"); }},
      {"star precision zero", "3|", [] { return narrow("%.*f|%.*s", 0, 3.14159, 0, "abc"); }},
      {"percent ignores flags and width", "%|%", [] { return narrow("%-5%|%05%"); }},
      {"char with width and '-'", "    x|x    ", [] { return narrow("%5c|%-5c", 'x', 'x'); }},
  };
  for (const NarrowCase& c : cases) {
    EXPECT_EQ(c.expected, c.format()) << c.name;
  }
}

TEST(WideFormatTest, LongResult) {
  const NativeString body(5000, u'x');
  EXPECT_EQ(u"<" + body + u">", formatWide(u"<%s>", body.c_str()));
  EXPECT_EQ(String(300, ' ') + "7", narrow("%301d", 7));
}

}  // namespace
