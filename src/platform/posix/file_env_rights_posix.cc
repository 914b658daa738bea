// PosixFileEnv: who may use an item: its permission bits and owner, and the rights of a replacing
// file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/access_rights_posix.h"
#include "platform/posix/file_env_posix.h"
#include "platform/posix/file_status_posix.h"

namespace platform::posix {

// Read-only clears every write bit; clearing it gives the owner the write bit back
// (group and others are not widened).
Status PosixFileEnv::setReadOnly(const std::string& path, bool readOnly) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return lastError();
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IRUSR | S_IWUSR);
  return ::chmod(path.c_str(), mode) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::setPermissions(const std::string& path, uint32_t mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0 ? Status::ok() : lastError();
}

// The effective user, read once per process (every check of an owner compares with the
// same user, and a line of the log costs no call for it).
bool PosixFileEnv::ownedByCurrentUser(const PathInfo& info) {
  static const uid_t effectiveUser = ::geteuid();
  return info.ownerId == effectiveUser;
}

Status PosixFileEnv::makeOwnerOnly(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return lastError();
  const mode_t mode = ownerOnlyModeFor(posix::pathInfoOf(st).type);
  return ::chmod(path.c_str(), mode) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::removeOthersAccess(const std::string& path, const PathInfo& info) {
  const mode_t mode = static_cast<mode_t>(info.mode & ~static_cast<uint32_t>(0077));
  return ::chmod(path.c_str(), mode) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::grantFullControl(const std::string& path) {
  return posix::grantFullControlAt(path);
}

// Made with the replaced file's bits, so that it is never open to more users even for a
// moment; the creation mask may still take some, which giveRightsOf gives back.
Status PosixFileEnv::openReplacement(const std::string& path, const std::string& /*replaced*/,
                                     const PathInfo& replacedInfo,
                                     std::unique_ptr<WritableFile>* file, bool* rightsComplete) {
  const bool likeFile = replacedInfo.type == PathType::kFile;
  const mode_t mode =
      likeFile ? static_cast<mode_t>(replacedInfo.mode & 07777) : fileModeFor(Access::kUsual);
  const Status status = openWritableWith(path, OpenMode::kCreateNew, mode, file);
  if (status) *rightsComplete = !likeFile || (*file)->permissions() == replacedInfo.mode;
  return status;
}

Status PosixFileEnv::giveRightsOf(const std::string& /*replaced*/, const PathInfo& replacedInfo,
                                  const std::string& path) {
  return setPermissions(path, replacedInfo.mode);
}

}  // namespace platform::posix
