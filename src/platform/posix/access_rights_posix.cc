#include "platform/posix/access_rights_posix.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/error_posix.h"
#include "platform/posix/file_status_posix.h"

namespace platform {
namespace posix {
namespace {

constexpr mode_t kUsualFileMode = 0644;
constexpr mode_t kUsualFolderMode = 0755;
constexpr mode_t kOwnerOnlyFileMode = 0600;
constexpr mode_t kOwnerOnlyFolderMode = 0700;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kGroupAndOtherBits = 0077;
// What granting full control gives the owner: everything on a folder, reading and writing
// on a file, and on the folder holding the item the writing and searching a move needs.
constexpr mode_t kFolderOwnerRights = 0700;
constexpr mode_t kFileOwnerRights = 0600;
constexpr mode_t kParentOwnerRights = 0300;

PathInfo lookAt(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return PathInfo();
  return pathInfoOf(st);
}

// The folder that holds |path|, final "/"s not counting: "." for a bare name.
std::string holdingFolder(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t last = trimmed.rfind('/');
  if (last == std::string::npos) return ".";
  if (last == 0) return "/";
  return trimmed.substr(0, last);
}

// Adds |rights| to the bits of |path|; no call when they are there already.
Status addRights(const std::string& path, mode_t rights) {
  const PathInfo info = lookAt(path);
  if ((info.mode & rights) == rights) return Status::ok();
  return ::chmod(path.c_str(), static_cast<mode_t>(info.mode | rights)) == 0 ? Status::ok()
                                                                             : posixError(errno);
}

}  // namespace

mode_t fileModeFor(Access access) {
  return access == Access::kOwnerOnly ? kOwnerOnlyFileMode : kUsualFileMode;
}

mode_t folderModeFor(Access access) {
  return access == Access::kOwnerOnly ? kOwnerOnlyFolderMode : kUsualFolderMode;
}

mode_t ownerOnlyModeFor(PathType type) {
  return type == PathType::kDirectory ? kOwnerOnlyFolderMode : kOwnerOnlyFileMode;
}

// A symbolic link has no rights of its own: only the folder holding it is changed, the
// link's target never.
Status grantFullControlAt(const std::string& path) {
  const PathType type = lookAt(path).type;
  if (type == PathType::kMissing) return posixError(ENOENT);
  Status status;
  if (type == PathType::kDirectory) {
    status = addRights(path, kFolderOwnerRights);
  } else if (type != PathType::kSymlink) {
    status = addRights(path, kFileOwnerRights);
  }
  if (!status) return status;
  const std::string parent = holdingFolder(path);
  if (lookAt(parent).type != PathType::kDirectory) return posixError(ENOTDIR);
  return addRights(parent, kParentOwnerRights);
}

}  // namespace posix

bool openToOthers(const PathInfo& info) { return (info.mode & posix::kGroupAndOtherBits) != 0; }

bool hasOwnerOnlyRights(const PathInfo& info) {
  return (info.mode & posix::kPermissionBits) == posix::ownerOnlyModeFor(info.type);
}

}  // namespace platform
