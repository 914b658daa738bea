#include "brumeutils/file_delete.h"

#include "brumeutils/log_levels.h"
#include "brumeutils/utf.h"
#include "brumeutils/utility_log_sink.h"

namespace brume {
namespace {

constexpr char16_t kClassName[] = u"FileUtils";
constexpr char16_t kReadOnlyRetry[] =
    u"File '%s' is with read-only. Its attribute is: '%d'. UnSetting its read-only attr and "
    u"retry deleting";
constexpr char16_t kDeleteFailed[] = u"Failed to delete file: '%s' LastError:%d";

}  // namespace

uint32_t fileAttributesOf(const platform::PathInfo& info) {
  uint32_t attributes = 0;
  if (info.readOnly) attributes |= kFileAttributeReadOnly;
  if (info.type == platform::PathType::kDirectory) attributes |= kFileAttributeDirectory;
  if (info.type == platform::PathType::kSymlink) attributes |= kFileAttributeReparsePoint;
  return attributes != 0 ? attributes : kFileAttributeNormal;
}

bool fileUtilsDeleteFile(const NativeString& path) {
  platform::Env& env = platform::env();
  const String file = utf16ToUtf8(path);
  // 1. Nothing there: nothing to do.
  if (!env.exists(file)) return true;
  // 2. Delete; a read-only file refused with access denied is made writable and retried.
  platform::Status status = env.removeFile(file);
  if (!status && status.kind() == platform::ErrorKind::kAccessDenied) {
    const platform::PathInfo info = env.pathInfo(file);
    if (info.readOnly) {
      utilityLog(kLogDebug, kClassName, kReadOnlyRetry, path.c_str(),
                 static_cast<int>(fileAttributesOf(info)));
      if (env.setReadOnly(file, false)) status = env.removeFile(file);
    }
  }
  // 3. Still there: report with the system's error number.
  if (!status && env.exists(file)) {
    utilityLog(kLogError, kClassName, kDeleteFailed, path.c_str(), status.code());
    return false;
  }
  return true;
}

}  // namespace brume
