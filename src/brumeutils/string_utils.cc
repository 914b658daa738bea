#include "brumeutils/string_utils.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "brumeutils/log_levels.h"
#include "brumeutils/utf.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char16_t kClassName[] = u"StringUtils";
constexpr char16_t kNativeToUtf8AllocationFailed[] =
    u"Error allocating memory while converting Native string to UTF8 string";
constexpr char16_t kNativeToUtf8Failed[] = u"Failed to convert WideCharToMultiByte. ErrorCode::%d";
constexpr char16_t kUtf8ToNativeAllocationFailed[] =
    u"Error allocating memory while converting UTF8 string to Native string";
constexpr char16_t kUtf8ToNativeFailed[] = u"Failed to convert MultiByteToWideChar. ErrorCode::%d";

// The input is read as a zero-terminated string: text after an embedded zero is not part
// of it.
std::string_view upToZero(const String& in) { return std::string_view(in.c_str()); }

// U+0000 and the zero byte are each other's only form, so cutting the UTF-8 result at its
// first zero byte (a fast search) is cutting the input at its first zero unit.
String utf8UpToZero(const NativeString& in) {
  String out = utf16ToUtf8(in);
  const size_t zero = out.find('\0');
  if (zero != String::npos) out.resize(zero);
  return out;
}

}  // namespace

bool StringUtils::NativeToUTF8(const NativeString& in, String& out, LogSink* sink) {
  try {
    out = utf8UpToZero(in);
    return true;
  } catch (const std::bad_alloc&) {
    utilityLogTo(sink, kLogWarn, kClassName, kNativeToUtf8AllocationFailed);
  } catch (const std::length_error&) {
    utilityLogTo(sink, kLogWarn, kClassName, kNativeToUtf8Failed,
                 platform::errorCodeValueTooLarge());
  }
  return false;
}

bool StringUtils::UTF8ToNative(const String& in, NativeString& out) {
  try {
    out = utf8ToUtf16(upToZero(in));
    return true;
  } catch (const std::bad_alloc&) {
    utilityLog(kLogWarn, kClassName, kUtf8ToNativeAllocationFailed);
  } catch (const std::length_error&) {
    utilityLog(kLogWarn, kClassName, kUtf8ToNativeFailed, platform::errorCodeValueTooLarge());
  }
  return false;
}

String toUtf8(const NativeString& in) {
  String out;
  if (!StringUtils::NativeToUTF8(in, out)) return String();
  return out;
}

NativeString toNative(const String& in) {
  NativeString out;
  if (!StringUtils::UTF8ToNative(in, out)) return NativeString();
  return out;
}

}  // namespace brume
