#pragma once
// One printf engine for narrow (UTF-8) and wide (UTF-16) formats, with the Windows wide
// rules: in a wide format "%s" and "%ls" take a UTF-16 string and "%hs" and "%S" a UTF-8
// string; in a narrow format "%s" and "%hs" take UTF-8 and "%ls" and "%S" UTF-16.
// Flags (-+ #0), width, precision (also "*"), the sizes h, hh, l, ll, z, j, t, I64 and
// the conversions d i u x X o c s p e E f g G a A % are supported. "%n" is never written.
// A null string argument prints "(null)". The engine never reads past the arguments the
// format names.
#include <cstdarg>

#include "brumeutils/strings.h"

namespace brume {

NativeString formatWide(const char16_t* format, ...);
NativeString formatWideV(const char16_t* format, va_list args);
String formatNarrow(const char* format, ...) __attribute__((format(printf, 1, 2)));
String formatNarrowV(const char* format, va_list args);
// The same, appended to |out| (a buffer kept for many lines needs no allocation of its own).
void appendFormatWideV(NativeString& out, const char16_t* format, va_list args);
void appendFormatNarrowV(String& out, const char* format, va_list args);

}  // namespace brume
