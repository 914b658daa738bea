#include "util/native_conversions.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"

namespace {

constexpr char kTag[] = "Utilities";
constexpr char kNativeToStringFailed[] = "Failed to convert wide path to multibyte::%d \n";
constexpr char kAllocationFailed[] = "Error allocating memory\n";
constexpr char kStringToNativeFailed[] = "Failed to convert multibyte to wide :%d\n";
constexpr char kNullInput[] = "Input Array is null, can't convert \n";
constexpr char kCharsToNativeFailed[] = "Failed to convert multibyte to wide \n";

// The transcoders cannot meet ill-formed input; what is left is the allocator refusing
// (std::bad_alloc) or a result longer than a string can hold (std::length_error), which
// is reported with the system's code for a value too large.
}  // namespace

bool utilConvertNativeToString(const NativeString& in, String& out) {
  try {
    out = brume::utf16ToUtf8(std::u16string_view(in.c_str()));
    return true;
  } catch (const std::bad_alloc&) {
    processLogger().info(kTag, kNativeToStringFailed, platform::errorCodeOutOfMemory());
  } catch (const std::length_error&) {
    processLogger().info(kTag, kNativeToStringFailed, platform::errorCodeValueTooLarge());
  }
  return false;
}

bool utilConvertStringToNative(const String& in, NativeString& out) {
  try {
    out = brume::utf8ToUtf16(std::string_view(in.c_str()));
    return true;
  } catch (const std::bad_alloc&) {
    processLogger().fatal(kTag, kAllocationFailed);
  } catch (const std::length_error&) {
    processLogger().info(kTag, kStringToNativeFailed, platform::errorCodeValueTooLarge());
  }
  return false;
}

bool utilConvertPathToNative(const String& path, NativeString& out) {
  const std::string_view text(path.c_str());
  if (!brume::isWellFormedUtf8(text)) {
    processLogger().info(kTag, kStringToNativeFailed,
                         platform::errorCodeFor(platform::ErrorKind::kInvalidArgument));
    return false;
  }
  return utilConvertStringToNative(path, out);
}

bool utilConvertCharsToNative(const char* in, NativeString& out) {
  if (in == nullptr) {
    processLogger().warn(kTag, kNullInput);
    return false;
  }
  try {
    out = brume::utf8ToUtf16(std::string_view(in));
    return true;
  } catch (const std::bad_alloc&) {
    processLogger().fatal(kTag, kAllocationFailed);
  } catch (const std::length_error&) {
    processLogger().info(kTag, kCharsToNativeFailed);
  }
  return false;
}
