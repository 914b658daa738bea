// PosixFileEnv: the files: their kinds, reads, writes, copies and syncs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/posix/access_rights_posix.h"
#include "platform/posix/error_posix.h"
#include "platform/posix/file_env_posix.h"
#include "platform/posix/file_status_posix.h"
#include "platform/temporary_files.h"

namespace platform::posix {
namespace {

// The first read of a file whose size fstat does not tell.
constexpr uint64_t kReadStepBytes = 4096;
constexpr mode_t kPermissionBits = 0777;
// Tries of an open that races with another process making or removing the same file.
constexpr int kOpenAttempts = 16;

// Opens |path| for reading without blocking (a FIFO would otherwise wait for a writer)
// and keeps it only when it is a regular file: a folder is kIsADirectory, anything else
// (a FIFO, a device, a socket) kInvalidArgument. *st is the opened file's.
Status openRegularFile(const std::string& path, ScopedFd* fd, struct stat* st) {
  ScopedFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (opened.get() < 0) return lastError();
  const Status regular = requireRegularFile(opened.get(), st);
  if (!regular) return regular;
  fd->reset(opened.release());
  return Status::ok();
}

}  // namespace

PathInfo PosixFileEnv::pathInfo(const std::string& path) {
  PathInfo info;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) info.type = PathType::kUnreadable;
    return info;
  }
  return posix::pathInfoOf(st);
}

// One open, one fstat for the type and size, then reads until the end (a file that
// grows while it is read is read to its new end, within the limit; one whose size the
// kernel does not know, as in /proc, is read in steps). A whole read takes one byte past
// kWholeFileMaxBytes, so that a file over the limit is seen and refused.
Status PosixFileEnv::readFile(const std::string& path, std::string* data,
                              std::optional<uint64_t> maxBytes) {
  ScopedFd fd(-1);
  struct stat st;
  Status opened = openRegularFile(path, &fd, &st);
  if (!opened) return opened;
  if (!maxBytes && static_cast<uint64_t>(st.st_size) > kWholeFileMaxBytes) {
    return posix::posixError(EFBIG);
  }
  const uint64_t limit = maxBytes ? *maxBytes : kWholeFileMaxBytes + 1;
  // One byte more than the size, so that the end is seen without growing the buffer; a
  // size the kernel does not know (0) starts with a step.
  const uint64_t known = static_cast<uint64_t>(st.st_size);
  std::string result;
  result.resize(
      static_cast<size_t>(std::min<uint64_t>(limit, known > 0 ? known + 1 : kReadStepBytes)));
  size_t done = 0;
  while (done < limit) {
    if (done == result.size()) {
      result.resize(static_cast<size_t>(std::min<uint64_t>(limit, result.size() * 2)));
    }
    const ssize_t got = ::read(fd.get(), &result[done], result.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (!maxBytes && done > kWholeFileMaxBytes) return posix::posixError(EFBIG);
  result.resize(done);
  *data = std::move(result);
  return Status::ok();
}

Status PosixFileEnv::openRandomAccess(const std::string& path,
                                      std::unique_ptr<RandomAccessFile>* file) {
  ScopedFd fd(-1);
  struct stat st;
  Status opened = openRegularFile(path, &fd, &st);
  if (!opened) return opened;
  *file = std::make_unique<posix::PosixRandomAccessFile>(fd.release());
  return Status::ok();
}

Status PosixFileEnv::openWritable(const std::string& path, OpenMode mode,
                                  std::unique_ptr<WritableFile>* file, Access access) {
  return openWritableWith(path, mode, fileModeFor(access), file);
}

// Copies the bytes and the permission bits into a new file beside |to|, made with at most
// the source's rights and never through a link, then renamed over |to|: the bytes are
// never in a file that more users may open than the source, nor in the file |to| was
// (whoever held that open keeps only its old bytes). A copy onto the source itself is
// refused; a failed copy leaves |to| as it was.
Status PosixFileEnv::copyFile(const std::string& from, const std::string& to) {
  ScopedFd source(-1);
  struct stat sourceStat;
  Status opened = openRegularFile(from, &source, &sourceStat);
  if (!opened) return opened;
  struct stat targetStat;
  if (::stat(to.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
      targetStat.st_ino == sourceStat.st_ino) {
    return posix::posixError(EINVAL);
  }
  if (::lstat(to.c_str(), &targetStat) == 0 && S_ISDIR(targetStat.st_mode)) {
    return posix::posixError(EISDIR);
  }
  const mode_t mode = sourceStat.st_mode & kPermissionBits;
  std::string temporary;
  ScopedFd target(-1);
  Status status = createBeside(to, mode, &temporary, &target);
  if (!status) return status;
  status = posix::copyAll(source.get(), target.get());
  // The bits the creation mask took, never more than the source has.
  if (status && ::fchmod(target.get(), mode) != 0) status = lastError();
  if (::close(target.release()) != 0 && status) status = lastError();
  if (status && ::rename(temporary.c_str(), to.c_str()) != 0) status = lastError();
  if (!status) ::unlink(temporary.c_str());
  return status;
}

Status PosixFileEnv::truncateFile(const std::string& path) {
  return ::truncate(path.c_str(), 0) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::syncFile(const std::string& path) {
  ScopedFd fd(-1);
  struct stat st;
  Status opened = openRegularFile(path, &fd, &st);
  if (!opened) return opened;
  return ::fsync(fd.get()) == 0 ? Status::ok() : lastError();
}

// Opens |path| for writing in |mode|; a file this creates asks for |createMode|. A file
// is only ever made by an exclusive creation that follows no link (O_EXCL, O_NOFOLLOW),
// so that it has its rights from its first byte and is never made through a link
// someone left at |path|; an existing file is opened as open(2) opens it.
Status PosixFileEnv::openWritableWith(const std::string& path, OpenMode mode, mode_t createMode,
                                      std::unique_ptr<WritableFile>* file) {
  constexpr int kCreate = O_CREAT | O_EXCL | O_NOFOLLOW;
  int existing = O_WRONLY | O_CLOEXEC;
  bool mayCreate = true;
  switch (mode) {
    case OpenMode::kTruncate:
      existing |= O_TRUNC;
      break;
    case OpenMode::kAppend:
      existing |= O_APPEND;
      break;
    case OpenMode::kCreateNew:
      break;
    case OpenMode::kAppendExisting:
      existing |= O_APPEND;
      mayCreate = false;
      break;
  }
  ScopedFd fd(-1);
  // A file made or removed meanwhile by another process: the other way is tried again.
  for (int attempt = 0; attempt < kOpenAttempts && fd.get() < 0; ++attempt) {
    if (mode != OpenMode::kCreateNew) {
      fd.reset(::open(path.c_str(), existing));
      if (fd.get() >= 0 || errno != ENOENT || !mayCreate) break;
    }
    fd.reset(::open(path.c_str(), existing | kCreate, createMode));
    if (fd.get() >= 0 || errno != EEXIST || mode == OpenMode::kCreateNew) break;
  }
  if (fd.get() < 0) return lastError();
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return lastError();
  if (S_ISDIR(st.st_mode)) return posix::posixError(EISDIR);
  *file = std::make_unique<PosixWritableFile>(fd.release(), static_cast<uint64_t>(st.st_size),
                                              static_cast<uint32_t>(st.st_mode & 07777));
  return Status::ok();
}

// Creates a new file beside |path| (its name with ".tmp-<process>-<counter>") with
// |mode|, exclusively and through no link: *temporary names it, *fd holds it.
Status PosixFileEnv::createBeside(const std::string& path, mode_t mode, std::string* temporary,
                                  ScopedFd* fd) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    *temporary = temporaryPath(path, processId(), counter.fetch_add(1));
    fd->reset(
        ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd->get() >= 0) return Status::ok();
    if (errno != EEXIST) break;
  }
  return lastError();
}

}  // namespace platform::posix
