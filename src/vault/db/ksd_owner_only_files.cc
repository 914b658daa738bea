#include "vault/db/ksd_owner_only_files.h"

#include <memory>

#include "platform/env.h"
#include "platform/path.h"

namespace {

using platform::PathType;

bool isFolder(platform::Env& env, const String& path) {
  String resolved;
  return env.realPath(path, &resolved) && env.pathInfo(resolved).type == PathType::kDirectory;
}

}  // namespace

bool ksd_createOwnerOnlyFolders(const String& folder) {
  platform::Env& env = platform::env();
  if (folder.empty()) return false;
  for (size_t at = platform::findPathSeparator(folder, platform::pathRootLength(folder));;
       at = platform::findPathSeparator(folder, at + 1)) {
    const String prefix = folder.substr(0, at);
    if (!prefix.empty() && env.pathInfo(prefix).type == PathType::kMissing) {
      const platform::Status made = env.createDirectory(prefix, platform::Access::kOwnerOnly);
      // The creation mask may have narrowed the rights; made meanwhile by another: checked
      // below.
      if (made) env.makeOwnerOnly(prefix);
      if (!made && made.kind() != platform::ErrorKind::kAlreadyExists) return false;
    }
    if (!prefix.empty() && !isFolder(env, prefix)) return false;
    if (at == String::npos) return true;
  }
}

bool ksd_createOwnerOnlyFile(const String& path) {
  platform::Env& env = platform::env();
  std::unique_ptr<platform::WritableFile> file;
  // Owner-only from the call that makes it: no moment in which another user could open
  // it. Made new (never through a link: one at the name is "already exists").
  const platform::Status made =
      env.openWritable(path, platform::OpenMode::kCreateNew, &file, platform::Access::kOwnerOnly);
  if (!made) return made.kind() == platform::ErrorKind::kAlreadyExists;
  return static_cast<bool>(file->close());
}

void ksd_keepFileOwnerOnly(const String& path, const platform::PathInfo& info) {
  platform::Env& env = platform::env();
  if (info.type != PathType::kFile || !env.ownedByCurrentUser(info)) return;
  if (platform::openToOthers(info)) env.removeOthersAccess(path, info);
}
