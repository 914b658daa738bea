#include "platform/posix/file_handles_posix.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/posix/error_posix.h"
#include "platform/posix/file_status_posix.h"
#include "platform/posix/process_ids_posix.h"

namespace platform::posix {
namespace {

constexpr int kLockPollMillis = 10;  // the longest wait between two tries of a held lock
constexpr int kLockFirstWaitMicros = 20;

constexpr size_t kCopyChunkBytes = 64 * 1024;

}  // namespace

ScopedFd::~ScopedFd() {
  if (fd_ >= 0) ::close(fd_);
}

void ScopedFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Status writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return posixError(errno);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return Status::ok();
}

Status copyAll(int source, int target) {
  std::vector<char> buffer(kCopyChunkBytes);
  while (true) {
    ssize_t got = ::read(source, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return posixError(errno);
    }
    if (got == 0) return Status::ok();
    Status status = writeAll(target, buffer.data(), static_cast<size_t>(got));
    if (!status) return status;
  }
}

Status PosixRandomAccessFile::read(uint64_t offset, size_t length, std::string* data) {
  std::string result(length, '\0');
  size_t done = 0;
  while (done < length) {
    ssize_t got =
        ::pread(fd_.get(), &result[done], length - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return posixError(errno);
    }
    if (got == 0) break;  // end of file
    done += static_cast<size_t>(got);
  }
  result.resize(done);
  *data = std::move(result);
  return Status::ok();
}

Status PosixWritableFile::append(const std::string& data) {
  if (fd_ < 0) return posixError(EBADF);
  Status status = writeAll(fd_, data.data(), data.size());
  if (status) size_ += data.size();
  return status;
}

Status PosixWritableFile::sync() {
  if (fd_ < 0) return posixError(EBADF);
  return ::fsync(fd_) == 0 ? Status::ok() : posixError(errno);
}

Status PosixWritableFile::close() {
  if (fd_ < 0) return Status::ok();
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? Status::ok() : posixError(errno);
}

PathInfo PosixWritableFile::info() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return PathInfo();
  return pathInfoOf(st);
}

Status flockWithin(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // A lock that is free, the usual case, is taken without reading the clock.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Status::ok();
  int error = errno;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  // Most locks are held for a line or one statement: the first waits are short and only
  // a lock that stays held is polled at the full interval, so a waiter is not put to
  // sleep for far longer than the holder needs.
  std::chrono::microseconds wait(kLockFirstWaitMicros);
  const std::chrono::microseconds longestWait{std::chrono::milliseconds(kLockPollMillis)};
  for (;;) {
    if (error != EINTR) {
      if (error != EWOULDBLOCK) return posixError(error);
      if (Clock::now() >= deadline) return posixError(ETIMEDOUT);
      std::this_thread::sleep_for(wait);
      wait = std::min(wait * 2, longestWait);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Status::ok();
    error = errno;
  }
}

PosixFileLock::PosixFileLock(int fd, PathInfo opened)
    : fd_(fd), opened_(opened), openedBy_(currentProcessId()) {}

PosixFileLock::~PosixFileLock() {
  unlock();
  ::close(fd_);
}

void PosixFileLock::unlock() {
  if (held_ && openedBy_ == currentProcessId()) ::flock(fd_, LOCK_UN);
  held_ = false;
}

Status PosixFileLock::relock(int timeoutMs) {
  if (openedBy_ != currentProcessId()) return Status::error(ErrorKind::kUnsupported, 0);
  if (held_) return Status::ok();
  const Status status = flockWithin(fd_, timeoutMs);
  held_ = static_cast<bool>(status);
  return status;
}

}  // namespace platform::posix
