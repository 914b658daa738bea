#include "util/file_permissions.h"

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"

namespace {

using platform::PathType;

constexpr char16_t kTag[] = u"Utilities";
constexpr char16_t kAcquired[] = u"ACQUIRED_PERMISSION: for folder/file %s";
constexpr uint32_t kFolderOwnerRights = 0700;
constexpr uint32_t kFileOwnerRights = 0600;
constexpr uint32_t kParentOwnerRights = 0300;  // write and search

String parentOf(const String& path) {
  String trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t last = trimmed.rfind('/');
  if (last == String::npos) return ".";
  if (last == 0) return "/";
  return trimmed.substr(0, last);
}

bool addRights(const String& path, uint32_t rights) {
  platform::Env& env = platform::env();
  const platform::PathInfo info = env.pathInfo(path);
  if ((info.mode & rights) == rights) return true;
  return env.setPermissions(path, info.mode | rights).isOk();
}

}  // namespace

bool utilGrantAdministratorsFullControl(const NativeString& path) {
  if (path.empty()) return false;
  platform::Env& env = platform::env();
  const String item = brume::utf16ToUtf8(path);
  const PathType type = env.pathInfo(item).type;
  if (type == PathType::kMissing) return false;
  if (type == PathType::kDirectory && !addRights(item, kFolderOwnerRights)) return false;
  if (type != PathType::kDirectory && type != PathType::kSymlink &&
      !addRights(item, kFileOwnerRights)) {
    return false;
  }
  const String parent = parentOf(item);
  if (env.pathInfo(parent).type != PathType::kDirectory) return false;
  if (!addRights(parent, kParentOwnerRights)) return false;
  processLogger().info(kTag, kAcquired, path.c_str());
  return true;
}
