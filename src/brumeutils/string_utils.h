#pragma once
// UTF-8 <-> UTF-16 conversions of the in-house utility library. They report to the
// utility log sink with class name "StringUtils" (or to the caller's own sink).
// Each returns true on success and leaves |out| as it was on failure.
// Invalid input is not rejected: an ill-formed UTF-8 sequence or a lone surrogate
// becomes U+FFFD, as the platform's default conversion does.
#include "brumeutils/strings.h"
#include "brumeutils/utility_log_sink.h"

namespace brume {

class StringUtils {
 public:
  static bool NativeToUTF8(const NativeString& in, String& out, LogSink* sink = nullptr);
  static bool UTF8ToNative(const String& in, NativeString& out);
};

// Small helpers for code that needs a converted value inline (failure gives "").
String toUtf8(const NativeString& in);
NativeString toNative(const String& in);

}  // namespace brume
