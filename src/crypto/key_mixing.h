#pragma once
// The character shuffles of the key derivation, and the engine's zero-byte cut.
#include <utility>

#include "brumeutils/strings.h"

// Swaps s[0] and s[1], s[2] and s[3], ...; an odd last character stays in place.
template <typename Text>
Text swapAdjacentChars(Text s) {
  for (size_t i = 0; i + 1 < s.size(); i += 2) std::swap(s[i], s[i + 1]);
  return s;
}

// First half of |a|, first half of |b|, rest of |a|, rest of |b| (halves rounded down).
NativeString interleaveHalves(const NativeString& a, const NativeString& b);

// |text| up to its first zero byte (all of it when it has none): what the engine's
// operations read of an input.
inline String upToFirstZero(const String& text) { return text.substr(0, text.find('\0')); }
