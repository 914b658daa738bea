#include "brumeutils/utf.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace brume {
namespace {

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Sequence length announced by a lead byte, 0 for a byte that cannot start one.
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The range the second byte must fall in; it excludes overlong forms, UTF-16 surrogates
// and values above U+10FFFF.
bool secondByteValid(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return isContinuation(second);
  }
}

// Decodes the sequence at |pos|; advances |pos| past it, or past its maximal ill-formed
// subpart, which yields U+FFFD.
char32_t decodeUtf8(std::string_view in, size_t& pos) {
  const auto lead = static_cast<unsigned char>(in[pos]);
  const size_t length = sequenceLength(lead);
  ++pos;
  if (length == 1) return lead;
  if (length == 0) return kReplacementCharacter;
  char32_t value = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    if (pos >= in.size()) return kReplacementCharacter;
    const auto next = static_cast<unsigned char>(in[pos]);
    const bool valid = (i == 1) ? secondByteValid(lead, next) : isContinuation(next);
    if (!valid) return kReplacementCharacter;
    value = (value << 6) | (next & 0x3F);
    ++pos;
  }
  return value;
}

}  // namespace

void appendUtf8(char32_t c, String& out) {
  if (isSurrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void appendUtf16(char32_t c, NativeString& out) {
  if (isSurrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

// Both conversions write into a buffer sized for the longest result, ASCII one unit at a
// time without further tests.

namespace {

// True when the eight bytes at |bytes| are all ASCII.
inline bool asciiBlock(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

void appendUtf8AsUtf16(std::string_view in, NativeString& out) {
  const size_t start = out.size();
  // ASCII text, the usual log line, name or value, is widened byte by byte. Both loops run
  // without an early exit, so that the compiler can do them several bytes a step.
  unsigned char seen = 0;
  for (const char byte : in) seen |= static_cast<unsigned char>(byte);
  out.resize(start + in.size());  // never more units than bytes
  char16_t* const begin = &out[0] + start;
  if (seen < 0x80) {
    for (size_t i = 0; i < in.size(); ++i) begin[i] = static_cast<unsigned char>(in[i]);
    return;
  }
  char16_t* at = begin;
  size_t pos = 0;
  while (pos < in.size()) {
    // Eight ASCII bytes at a time, the usual text.
    if (pos + 8 <= in.size() && asciiBlock(in.data() + pos)) {
      for (size_t k = 0; k < 8; ++k) at[k] = static_cast<unsigned char>(in[pos + k]);
      at += 8;
      pos += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(in[pos]);
    if (byte < 0x80) {
      *at++ = byte;
      ++pos;
      continue;
    }
    char32_t c = decodeUtf8(in, pos);
    if (isSurrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
    if (c < 0x10000) {
      *at++ = static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      *at++ = static_cast<char16_t>(0xD800 | (c >> 10));
      *at++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
  }
  out.resize(start + static_cast<size_t>(at - begin));
}

NativeString utf8ToUtf16(std::string_view in) {
  NativeString out;
  appendUtf8AsUtf16(in, out);
  return out;
}

// The UTF-8 form of |in| when it is all ASCII (a copy of its units), or nullopt. Both
// loops run without an early exit, so that the compiler can do them several units a step.
std::optional<String> asciiToUtf8(std::u16string_view in) {
  char16_t seen = 0;
  for (const char16_t unit : in) seen |= unit;
  if (seen >= 0x80) return std::nullopt;
  std::optional<String> out(std::in_place, in.size(), '\0');
  char* at = out->empty() ? nullptr : &(*out)[0];
  for (size_t i = 0; i < in.size(); ++i) at[i] = static_cast<char>(in[i]);
  return out;
}

String utf16ToUtf8(std::u16string_view in) {
  // ASCII text, the usual name or value, gets a buffer of its own size.
  if (std::optional<String> ascii = asciiToUtf8(in)) return std::move(*ascii);
  String out(in.size() * 3, '\0');  // never more than three bytes a unit
  char* const start = &out[0];
  char* at = start;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c < 0x80) {
      *at++ = static_cast<char>(c);
      continue;
    }
    if (isHighSurrogate(c) && i + 1 < in.size() && isLowSurrogate(in[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    }
    if (isSurrogate(c)) c = kReplacementCharacter;  // a lone surrogate
    if (c < 0x800) {
      *at++ = static_cast<char>(0xC0 | (c >> 6));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (c >> 12));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (c >> 18));
      *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(at - start));
  return out;
}

size_t utf8CompletePrefix(std::string_view in) {
  // Walk back over at most three continuation bytes to the last lead byte.
  size_t start = in.size();
  for (size_t back = 0; back < 4 && start > 0; ++back) {
    --start;
    if (!isContinuation(static_cast<unsigned char>(in[start]))) {
      const size_t length = sequenceLength(static_cast<unsigned char>(in[start]));
      return (length > 1 && in.size() - start < length) ? start : in.size();
    }
  }
  return in.size();
}

size_t utf16CompletePrefix(std::u16string_view in) {
  if (!in.empty() && isHighSurrogate(in.back())) return in.size() - 1;
  return in.size();
}

}  // namespace brume

namespace brume {

bool isWellFormedUtf8(std::string_view in) {
  size_t i = 0;
  while (i < in.size()) {
    if (i + 8 <= in.size() && asciiBlock(in.data() + i)) {
      i += 8;
      continue;
    }
    const unsigned char lead = static_cast<unsigned char>(in[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    if (i + length > in.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(in[i + k]);
      const unsigned char min = k == 1 ? low : 0x80;
      const unsigned char max = k == 1 ? high : 0xBF;
      if (c < min || c > max) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace brume

namespace brume {

bool isWellFormedUtf16(std::u16string_view in) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (!isSurrogate(in[i])) continue;
    if (!isHighSurrogate(in[i]) || i + 1 == in.size() || !isLowSurrogate(in[i + 1])) return false;
    ++i;
  }
  return true;
}

namespace {

// Whether |in| holds the three-byte form of a surrogate at |pos|.
bool surrogateFormAt(std::string_view in, size_t pos) {
  return pos + 2 < in.size() && static_cast<unsigned char>(in[pos]) == 0xED &&
         static_cast<unsigned char>(in[pos + 1]) >= 0xA0 &&
         static_cast<unsigned char>(in[pos + 1]) <= 0xBF &&
         isContinuation(static_cast<unsigned char>(in[pos + 2]));
}

}  // namespace

String utf16ToGeneralizedUtf8(std::u16string_view in) {
  if (isWellFormedUtf16(in)) return utf16ToUtf8(in);
  String out;
  out.reserve(in.size() * 3);
  size_t start = 0;  // of the well-formed run not yet written
  for (size_t i = 0; i < in.size(); ++i) {
    if (!isSurrogate(in[i])) continue;
    if (isHighSurrogate(in[i]) && i + 1 < in.size() && isLowSurrogate(in[i + 1])) {
      ++i;
      continue;
    }
    out += utf16ToUtf8(in.substr(start, i - start));
    out.push_back(static_cast<char>(0xE0 | (in[i] >> 12)));
    out.push_back(static_cast<char>(0x80 | ((in[i] >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (in[i] & 0x3F)));
    start = i + 1;
  }
  out += utf16ToUtf8(in.substr(start));
  return out;
}

NativeString generalizedUtf8ToUtf16(std::string_view in) {
  NativeString out;
  size_t start = 0;  // of the run not yet decoded
  for (size_t pos = in.find('\xED'); pos != std::string_view::npos; pos = in.find('\xED', pos)) {
    if (!surrogateFormAt(in, pos)) {
      ++pos;
      continue;
    }
    out += utf8ToUtf16(in.substr(start, pos - start));
    out.push_back(
        static_cast<char16_t>(0xD000 | ((in[pos + 1] & 0x3F) << 6) | (in[pos + 2] & 0x3F)));
    pos += 3;
    start = pos;
  }
  if (start == 0) return utf8ToUtf16(in);
  out += utf8ToUtf16(in.substr(start));
  return out;
}

}  // namespace brume
