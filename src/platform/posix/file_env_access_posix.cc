// PosixFileEnv: whether this user may read and write an item, asked of the item.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_env_posix.h"

namespace platform::posix {

// The look first, so that a folder above that cannot be searched is an error of the
// question; a refusal after it is the file's own rights.
Status PosixFileEnv::mayReadAndWrite(const std::string& path, bool* allowed) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return lastError();
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0) {
    *allowed = true;
    return Status::ok();
  }
  if (errno != EACCES && errno != EROFS) return lastError();
  *allowed = false;
  return Status::ok();
}

}  // namespace platform::posix
