#pragma once
// The owning handle types of the POSIX backend: a file descriptor, a file open for
// writing and a held flock. Private to the backend.
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace platform::posix {

// Closes |fd| on every path.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd();
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  // Closes the held descriptor, if any, and owns |fd| instead.
  void reset(int fd);
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Writes all of |data|, retrying interrupted and short writes.
Status writeAll(int fd, const char* data, size_t size);
// Copies from |source| to |target| until the end of |source|.
Status copyAll(int source, int target);

// A file open for reading at chosen offsets (pread).
class PosixRandomAccessFile final : public RandomAccessFile {
 public:
  // Owns |fd|.
  explicit PosixRandomAccessFile(int fd) : fd_(fd) {}
  Status read(uint64_t offset, size_t length, std::string* data) override;

 private:
  ScopedFd fd_;
};

// An unbuffered file open for writing; every append reaches the kernel at once.
class PosixWritableFile final : public WritableFile {
 public:
  // Owns |fd|; |size| and |permissions| are the file's when opened.
  PosixWritableFile(int fd, uint64_t size, uint32_t permissions)
      : fd_(fd), size_(size), permissions_(permissions) {}
  ~PosixWritableFile() override { close(); }

  Status append(const std::string& data) override;
  Status sync() override;
  Status close() override;
  uint64_t size() const override { return size_; }
  uint32_t permissions() const override { return permissions_; }
  PathInfo info() const override;

 private:
  int fd_;
  uint64_t size_;
  uint32_t permissions_;
};

// flock(LOCK_EX) on |fd|, polled every 10 ms until |timeoutMs|: ETIMEDOUT when another
// process keeps it.
Status flockWithin(int fd, int timeoutMs);

// Holds the flock through its open file description; destroying it (or the death of the
// process) releases the lock. Only the process that took the lock gives it back: a forked
// child shares the opening, and its unlock would release the parent's hold.
class PosixFileLock final : public FileLock {
 public:
  // Owns |fd|, which holds the lock; |opened| describes the file.
  explicit PosixFileLock(int fd, PathInfo opened = PathInfo());
  ~PosixFileLock() override;
  void unlock() override;
  Status relock(int timeoutMs) override;
  PathInfo info() const override { return opened_; }

 private:
  int fd_;
  PathInfo opened_;
  uint32_t openedBy_;  // the process id
  bool held_ = true;
};

}  // namespace platform::posix
