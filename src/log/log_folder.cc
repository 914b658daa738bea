#include "log/log_folder.h"

#include <algorithm>
#include <vector>

#include "log/log_location.h"
#include "platform/env.h"
#include "platform/path.h"

namespace brume {
namespace {

using platform::ErrorKind;
using platform::PathType;

// The folders we make, and what the log folder is made: the owner's alone.
constexpr platform::Access kFolderAccess = platform::Access::kOwnerOnly;

// Makes |folder| and its missing parents (the temporary folder itself may be missing).
bool makeFolderPath(const std::string& folder) {
  platform::Env& env = platform::env();
  const size_t root = std::max<size_t>(platform::pathRootLength(folder), 1);
  for (size_t at = platform::findPathSeparator(folder, root);;
       at = platform::findPathSeparator(folder, at + 1)) {
    const std::string prefix = folder.substr(0, at);
    if (!prefix.empty() && env.pathInfo(prefix).type == PathType::kMissing) {
      platform::Status status = env.createDirectory(prefix, kFolderAccess);
      if (!status && status.kind() != ErrorKind::kAlreadyExists) return false;
    }
    if (at == std::string::npos) break;
  }
  return true;
}

// Holds the folder |name| of |parent| when it is a real folder of the current user (asked
// of the opened folder, not of the name); makes it first when missing and |create|.
bool openOwnFolder(platform::DirectoryHandle& parent, const std::string& name, bool create,
                   std::unique_ptr<platform::DirectoryHandle>* folder) {
  platform::Status status = parent.openDirectory(name, folder);
  if (!status && status.kind() == ErrorKind::kNotFound && create) {
    status = parent.createDirectory(name, kFolderAccess);
    if (!status && status.kind() != ErrorKind::kAlreadyExists) return false;
    status = parent.openDirectory(name, folder);
  }
  if (!status) return false;
  const platform::PathInfo info = (*folder)->info();
  return info.type == PathType::kDirectory && platform::env().ownedByCurrentUser(info);
}

}  // namespace

LogFolderResult openLogFolder(const std::string& tempFolder, const std::string& subFolder,
                              bool create, std::unique_ptr<platform::DirectoryHandle>* folder) {
  // 1. The temporary folder, wherever the system's links take it.
  if (create && !makeFolderPath(tempFolder)) return LogFolderResult::kUnavailable;
  std::unique_ptr<platform::DirectoryHandle> current;
  if (!platform::env().openDirectory(tempFolder, &current)) return LogFolderResult::kUnavailable;
  // 2. Each folder below it: ours, never through a link.
  const std::vector<std::string> names = subFolderElements(subFolder);
  if (names.empty()) return LogFolderResult::kUnavailable;
  for (const std::string& name : names) {
    std::unique_ptr<platform::DirectoryHandle> next;
    if (!openOwnFolder(*current, name, create, &next)) {
      return LogFolderResult::kUnavailable;
    }
    current = std::move(next);
  }
  // 3. The log folder: the owner's alone, or not used.
  if (platform::openToOthers(current->info()) && !current->makeOwnerOnly()) {
    return LogFolderResult::kNotPrivate;
  }
  *folder = std::move(current);
  return LogFolderResult::kOpened;
}

}  // namespace brume
