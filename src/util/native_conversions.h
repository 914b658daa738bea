#pragma once
// UTF-8 <-> UTF-16 conversions of the utilities group; failures go to the process logger
// with the tag "Utilities". Each returns true on success and replaces |out|; on failure
// |out| is left as it was. Input is read up to its first zero unit. Invalid input is not
// rejected: an ill-formed UTF-8 sequence or a lone surrogate becomes U+FFFD.
#include "brumeutils/strings.h"

bool utilConvertNativeToString(const NativeString& in, String& out);
bool utilConvertStringToNative(const String& in, NativeString& out);
// |in| is a zero-terminated UTF-8 array and may be null (refused with a warning).
bool utilConvertCharsToNative(const char* in, NativeString& out);

// utilConvertStringToNative for a file path: a path that is not well-formed UTF-8 is
// refused (logged like a failed conversion), since its wide form would name another file
// and an operation on it would report success for a file it never touched.
bool utilConvertPathToNative(const String& path, NativeString& out);
