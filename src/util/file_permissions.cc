#include "util/file_permissions.h"

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"

namespace {

constexpr char16_t kTag[] = u"Utilities";
constexpr char16_t kAcquired[] = u"ACQUIRED_PERMISSION: for folder/file %s";

}  // namespace

bool utilGrantAdministratorsFullControl(const NativeString& path) {
  if (path.empty()) return false;
  if (!platform::env().grantFullControl(brume::utf16ToUtf8(path))) return false;
  processLogger().info(kTag, kAcquired, path.c_str());
  return true;
}
