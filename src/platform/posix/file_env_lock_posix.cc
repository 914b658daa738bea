// PosixFileEnv: the inter-process lock files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/access_rights_posix.h"
#include "platform/posix/file_env_posix.h"
#include "platform/posix/file_status_posix.h"

namespace platform::posix {
namespace {

constexpr mode_t kGroupAndOtherBits = 0077;

}  // namespace

// The lock file is the owner's alone from its making and never opened through a link,
// so that no other user can open it to hold the lock (and so stop every change it
// guards); only a regular file is taken. One of ours that others may open (made before
// lock files were owner-only) loses their rights through the opened file.
Status PosixFileEnv::lockFile(const std::string& lockPath, int timeoutMs,
                              std::unique_ptr<FileLock>* lock) {
  ScopedFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                     fileModeFor(Access::kOwnerOnly)));
  if (fd.get() < 0) return lastError();
  struct stat st;
  Status status = posix::requireRegularFile(fd.get(), &st);
  if (!status) return status;
  if (st.st_uid == ::geteuid() && (st.st_mode & kGroupAndOtherBits) != 0 &&
      ::fchmod(fd.get(), st.st_mode & ~kGroupAndOtherBits & 07777) == 0) {
    st.st_mode &= ~kGroupAndOtherBits;
  }
  status = posix::flockWithin(fd.get(), timeoutMs);
  if (!status) return status;
  *lock = std::make_unique<PosixFileLock>(fd.release(), posix::pathInfoOf(st));
  return Status::ok();
}

}  // namespace platform::posix
