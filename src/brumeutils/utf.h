#pragma once
// Raw UTF-8 <-> UTF-16 transcoding shared by the printf engine and both conversion
// families. Nothing is rejected: every ill-formed UTF-8 subsequence (the maximal subpart
// of the Unicode best practice) and every lone surrogate becomes U+FFFD, as the
// platform's conversion does with flags 0. Embedded zero units are converted like any
// other unit; callers that need C-string semantics cut at the first zero themselves.
#include <string_view>

#include "brumeutils/strings.h"

namespace brume {

constexpr char32_t kReplacementCharacter = 0xFFFD;

NativeString utf8ToUtf16(std::string_view in);
// The same appended to |out|, in the room it has.
void appendUtf8AsUtf16(std::string_view in, NativeString& out);
String utf16ToUtf8(std::u16string_view in);

// Appends one code point; surrogate values and values above U+10FFFF become U+FFFD.
void appendUtf8(char32_t codePoint, String& out);
void appendUtf16(char32_t codePoint, NativeString& out);

// The length of |in| without a final sequence that is cut short (a UTF-8 lead byte
// missing continuation bytes, or a trailing high surrogate), so that text cut to a
// number of code units does not end in a replacement character.
size_t utf8CompletePrefix(std::string_view in);
size_t utf16CompletePrefix(std::u16string_view in);

}  // namespace brume

namespace brume {
// True when |in| is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, nothing cut short).
bool isWellFormedUtf8(std::string_view in);

// True when |in| is well-formed UTF-16: every surrogate is half of a pair.
bool isWellFormedUtf16(std::u16string_view in);

// Generalised UTF-8: UTF-8 in which a lone surrogate is kept as the three bytes its number
// would take (ED A0 80 to ED BF BF), where utf16ToUtf8 makes it U+FFFD. Text can then
// pass through byte-oriented code and come back with its lone surrogates where they were.
String utf16ToGeneralizedUtf8(std::u16string_view in);
// The inverse: such three-byte forms become their surrogate units (two of them in a row
// that make a pair read as the pair); anything else decodes as utf8ToUtf16 decodes it.
NativeString generalizedUtf8ToUtf16(std::string_view in);
}  // namespace brume
