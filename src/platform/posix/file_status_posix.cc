#include "platform/posix/file_status_posix.h"

#include <cerrno>

#include "platform/posix/error_posix.h"

namespace platform::posix {
namespace {

PathType pathTypeOf(mode_t mode) {
  if (S_ISREG(mode)) return PathType::kFile;
  if (S_ISDIR(mode)) return PathType::kDirectory;
  if (S_ISLNK(mode)) return PathType::kSymlink;
  return PathType::kOther;
}

}  // namespace

PathInfo pathInfoOf(const struct stat& st) {
  PathInfo info;
  info.type = pathTypeOf(st.st_mode);
  info.size = static_cast<uint64_t>(st.st_size);
  info.modifiedMicros =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
  info.ownerId = st.st_uid;
  info.mode = st.st_mode & 07777;
  info.readOnly = info.type != PathType::kSymlink && (st.st_mode & 0222) == 0;
  info.device = static_cast<uint64_t>(st.st_dev);
  info.inode = static_cast<uint64_t>(st.st_ino);
  info.links = static_cast<uint32_t>(st.st_nlink);
  return info;
}

Status requireRegularFile(int fd, struct stat* st) {
  if (::fstat(fd, st) != 0) return posixError(errno);
  if (S_ISREG(st->st_mode)) return Status::ok();
  return posixError(S_ISDIR(st->st_mode) ? EISDIR : EINVAL);
}

}  // namespace platform::posix
