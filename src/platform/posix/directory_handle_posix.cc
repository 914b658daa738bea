#include "platform/posix/directory_handle_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/posix/access_rights_posix.h"
#include "platform/posix/error_posix.h"
#include "platform/posix/file_handles_posix.h"
#include "platform/posix/file_status_posix.h"

namespace platform::posix {
namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;
constexpr mode_t kGroupAndOtherBits = 0077;
// Every file of a held folder: never through a link, never blocking on a FIFO.
constexpr int kFileFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

Status lastError() { return posixError(errno); }

// One entry of the folder, never a path.
bool isEntryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int openFlagsFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::kTruncate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::kAppendExisting:
      return O_WRONLY | O_APPEND;
  }
  return O_WRONLY;
}

class PosixDirectoryHandle final : public DirectoryHandle {
 public:
  // Owns |fd|, a folder's descriptor.
  explicit PosixDirectoryHandle(int fd) : fd_(fd) {}

  PathInfo info() override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) return PathInfo();
    return pathInfoOf(st);
  }

  Status makeOwnerOnly() override {
    return ::fchmod(fd_.get(), ownerOnlyModeFor(PathType::kDirectory)) == 0 ? Status::ok()
                                                                            : lastError();
  }

  PathInfo entryInfo(const std::string& name) override {
    struct stat st;
    if (!isEntryName(name) || ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return PathInfo();
    }
    return pathInfoOf(st);
  }

  Status openDirectory(const std::string& name, std::unique_ptr<DirectoryHandle>* dir) override {
    if (!isEntryName(name)) return posixError(EINVAL);
    ScopedFd fd(::openat(fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | kFileFlags));
    if (fd.get() < 0) return lastError();
    *dir = std::make_unique<PosixDirectoryHandle>(fd.release());
    return Status::ok();
  }

  Status createDirectory(const std::string& name, Access access) override {
    if (!isEntryName(name)) return posixError(EINVAL);
    return ::mkdirat(fd_.get(), name.c_str(), folderModeFor(access)) == 0 ? Status::ok()
                                                                          : lastError();
  }

  Status openWritable(const std::string& name, OpenMode mode, Access access,
                      std::unique_ptr<WritableFile>* file, PathInfo* opened) override {
    if (!isEntryName(name)) return posixError(EINVAL);
    ScopedFd fd(
        ::openat(fd_.get(), name.c_str(), openFlagsFor(mode) | kFileFlags, fileModeFor(access)));
    if (fd.get() < 0) return lastError();
    struct stat st;
    Status status = requireRegularFile(fd.get(), &st);
    if (!status) return status;
    *opened = pathInfoOf(st);
    *file = std::make_unique<PosixWritableFile>(fd.release(), static_cast<uint64_t>(st.st_size),
                                                static_cast<uint32_t>(st.st_mode & 07777));
    return Status::ok();
  }

  Status openRandomAccess(const std::string& name, std::unique_ptr<RandomAccessFile>* file,
                          PathInfo* opened) override {
    if (!isEntryName(name)) return posixError(EINVAL);
    ScopedFd fd(::openat(fd_.get(), name.c_str(), O_RDONLY | kFileFlags));
    if (fd.get() < 0) return lastError();
    struct stat st;
    Status status = requireRegularFile(fd.get(), &st);
    if (!status) return status;
    *opened = pathInfoOf(st);
    *file = std::make_unique<PosixRandomAccessFile>(fd.release());
    return Status::ok();
  }

  Status readFile(const std::string& name, std::string* data, uint64_t maxBytes) override {
    if (!isEntryName(name)) return posixError(EINVAL);
    ScopedFd fd(::openat(fd_.get(), name.c_str(), O_RDONLY | kFileFlags));
    if (fd.get() < 0) return lastError();
    struct stat st;
    Status status = requireRegularFile(fd.get(), &st);
    if (!status) return status;
    std::string result;
    std::vector<char> buffer(kReadChunkBytes);
    while (result.size() < maxBytes) {
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>(buffer.size(), maxBytes - result.size()));
      const ssize_t got = ::read(fd.get(), buffer.data(), want);
      if (got < 0) {
        if (errno == EINTR) continue;
        return lastError();
      }
      if (got == 0) break;
      result.append(buffer.data(), static_cast<size_t>(got));
    }
    *data = std::move(result);
    return Status::ok();
  }

  Status lockFile(const std::string& name, int timeoutMs, Access access,
                  std::unique_ptr<FileLock>* lock) override {
    if (!isEntryName(name)) return posixError(EINVAL);
    ScopedFd fd(
        ::openat(fd_.get(), name.c_str(), O_RDWR | O_CREAT | kFileFlags, fileModeFor(access)));
    if (fd.get() < 0) return lastError();
    struct stat st;
    Status status = requireRegularFile(fd.get(), &st);
    if (!status) return status;
    // An owner-only lock file of ours that others may open (an older one) loses their bits:
    // who can open it can hold the lock.
    if (access == Access::kOwnerOnly && st.st_uid == ::geteuid() &&
        (st.st_mode & kGroupAndOtherBits) != 0 &&
        ::fchmod(fd.get(), st.st_mode & ~kGroupAndOtherBits & 07777) == 0) {
      st.st_mode &= ~kGroupAndOtherBits;
    }
    status = flockWithin(fd.get(), timeoutMs);
    if (!status) return status;
    *lock = std::make_unique<PosixFileLock>(fd.release(), pathInfoOf(st));
    return Status::ok();
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (!isEntryName(from) || !isEntryName(to)) return posixError(EINVAL);
    if (::renameat2(fd_.get(), from.c_str(), fd_.get(), to.c_str(), RENAME_NOREPLACE) == 0) {
      return Status::ok();
    }
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    // A file system without RENAME_NOREPLACE: a new hard link refuses a taken name too.
    if (::linkat(fd_.get(), from.c_str(), fd_.get(), to.c_str(), 0) != 0) return lastError();
    return ::unlinkat(fd_.get(), from.c_str(), 0) == 0 ? Status::ok() : lastError();
  }

  Status removeFile(const std::string& name) override {
    if (!isEntryName(name)) return posixError(EINVAL);
    return ::unlinkat(fd_.get(), name.c_str(), 0) == 0 ? Status::ok() : lastError();
  }

  Status copyFile(const std::string& from, const std::string& to, Access access) override {
    if (!isEntryName(from) || !isEntryName(to)) return posixError(EINVAL);
    ScopedFd source(::openat(fd_.get(), from.c_str(), O_RDONLY | kFileFlags));
    if (source.get() < 0) return lastError();
    struct stat st;
    Status status = requireRegularFile(source.get(), &st);
    if (!status) return status;
    ScopedFd target(::openat(fd_.get(), to.c_str(), O_WRONLY | O_CREAT | O_EXCL | kFileFlags,
                             fileModeFor(access)));
    if (target.get() < 0) return lastError();
    status = copyAll(source.get(), target.get());
    if (::close(target.release()) != 0 && status) status = lastError();
    if (!status) ::unlinkat(fd_.get(), to.c_str(), 0);
    return status;
  }

  Status list(std::vector<std::string>* names) override {
    // A description of its own, so that listing never moves another reader's position.
    const int fd = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      const int error = errno;
      ::close(fd);
      return posixError(error);
    }
    std::vector<std::string> result;
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") result.push_back(name);
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) return posixError(readError);
    *names = std::move(result);
    return Status::ok();
  }

 private:
  ScopedFd fd_;
};

}  // namespace

Status openDirectoryAt(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) {
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return lastError();
  *dir = std::make_unique<PosixDirectoryHandle>(fd.release());
  return Status::ok();
}

}  // namespace platform::posix
