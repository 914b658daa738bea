#include "util/file_attributes.h"

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"
#include "util/file_utils.h"
#include "util/native_conversions.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char kInvalidArguments[] = "Invalid arguments to setFileAttributesToDefault";
constexpr char kNotConverted[] =
    "Failed to convert string to NativeString in setFileAttributesToDefault";
constexpr char16_t kMissing[] = u"File Path :%s does not exist";
constexpr char16_t kReadOnly[] = u"File :%s is read only";
constexpr char16_t kReadOnlyNotCleared[] = u"Failed to remove readonly attribute from File :%s ";
constexpr char16_t kDefaultsNotSet[] = u"Failed to set default attributes for File :%s ";

}  // namespace

int setFileAttributesToDefault(const String& path) {
  platform::Env& env = platform::env();
  // 1. An empty path is refused.
  if (path.empty()) {
    processLogger().info(kTag, kInvalidArguments);
    return -1;
  }
  // 2. The path in the platform's form.
  NativeString native;
  if (!utilConvertCharsToNative(path.c_str(), native)) {
    processLogger().warn(kTag, kNotConverted);
    return -1;
  }
  // 3. Nothing there.
  if (!utilFileExists(native)) {
    processLogger().info(kWideTag, kMissing, native.c_str());
    return 0;
  }
  const String file = brume::utf16ToUtf8(native);
  const platform::PathInfo info = env.pathInfo(file);
  if (info.type == platform::PathType::kSymlink) return 0;
  // 4. Clear the read-only attribute.
  if (info.readOnly) {
    processLogger().info(kWideTag, kReadOnly, native.c_str());
    if (!env.setReadOnly(file, false)) {
      processLogger().info(kWideTag, kReadOnlyNotCleared, native.c_str());
      return -1;
    }
  }
  // 5. Plain attributes: on this platform that is the owner's write right, which the
  //    read-only attribute stands for; nothing else is kept as an attribute, so a file
  //    that is not read-only is plain already.
  if (info.readOnly && !env.setReadOnly(file, false)) {
    processLogger().info(kWideTag, kDefaultsNotSet, native.c_str());
    return -1;
  }
  return 0;
}
