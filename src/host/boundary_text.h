#pragma once
// Text at the host boundary is UTF-16 in the boundary character type (wchar_t on Windows,
// char16_t elsewhere); the extension holds it as NativeString. Both are 16-bit code units,
// so converting is a pointer cast and a copy. Invalid UTF-16 (lone surrogates) is kept
// unit for unit; conversions to UTF-8 happen later, where the text is used.
#include "brumeutils/strings.h"
#include "tavprefs/extension.h"

static_assert(sizeof(tavprefs_char) == sizeof(NativeChar), "boundary text is UTF-16");

inline const NativeChar* fromBoundary(const tavprefs_char* text) {
  return reinterpret_cast<const NativeChar*>(text);
}

inline const tavprefs_char* toBoundary(const NativeChar* text) {
  return reinterpret_cast<const tavprefs_char*>(text);
}

// A null pointer reads as the empty text.
inline NativeString copyBoundaryText(const tavprefs_char* text) {
  if (text == nullptr) return NativeString();
  const NativeChar* start = fromBoundary(text);
  const NativeChar* end = start;
  while (*end != 0) ++end;
  return NativeString(start, end);
}
