#pragma once
// DirectoryHandle: a folder held open, so that its files are opened, locked, renamed,
// copied and removed in that very folder whatever later happens to its path (a folder
// renamed away, or its name swapped for a link, keeps receiving the calls). Got from
// Env::openDirectory or from the handle of the folder above.
//
// |name| is always one entry of the folder: not empty, not "." or "..", without "/"
// (anything else fails with kInvalidArgument). No call follows a link at |name|: a link
// there fails the call (kInvalidArgument, ELOOP) or is reported as kSymlink. Files are
// opened without blocking (a FIFO never hangs the caller) and must be regular files.
//
// Closed by the destructor. A handle may be used from one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace platform {

class DirectoryHandle {
 public:
  virtual ~DirectoryHandle() = default;

  // The held folder itself (fstat): owner, permission bits, type kDirectory. kMissing
  // only when it cannot be asked.
  virtual PathInfo info() = 0;
  // Makes the held folder itself its owner's alone (Env::makeOwnerOnly; fchmod 0700).
  virtual Status makeOwnerOnly() = 0;

  // The entry |name| itself (a link is reported as kSymlink); kMissing when absent.
  virtual PathInfo entryInfo(const std::string& name) = 0;
  // Holds the sub-folder |name|; a link there fails. On failure *dir is left null.
  virtual Status openDirectory(const std::string& name, std::unique_ptr<DirectoryHandle>* dir) = 0;
  virtual Status createDirectory(const std::string& name, Access access) = 0;

  // Opens the regular file |name| for writing in |mode|; a file it creates gets the rights
  // of |access|. On success *file owns it and *opened describes the opened file (fstat:
  // owner, size, mode); on failure *file is left null.
  virtual Status openWritable(const std::string& name, OpenMode mode, Access access,
                              std::unique_ptr<WritableFile>* file, PathInfo* opened) = 0;
  // Opens the regular file |name| for reading at chosen offsets. On success *file owns it
  // and *opened describes the opened file (fstat: owner, size, mode, device and inode); on
  // failure *file is left null.
  virtual Status openRandomAccess(const std::string& name, std::unique_ptr<RandomAccessFile>* file,
                                  PathInfo* opened) = 0;
  // Reads at most |maxBytes| of the regular file |name|; *data is left alone on failure.
  virtual Status readFile(const std::string& name, std::string* data, uint64_t maxBytes) = 0;
  // flock on the file |name| (created with the rights of |access| when missing), polled
  // until |timeoutMs|; kTimedOut when it stays held by another process. With
  // Access::kOwnerOnly an existing lock file of ours that others may open loses their
  // rights (Linux: fchmod through the opened file; on Windows the lock is a named mutex).
  virtual Status lockFile(const std::string& name, int timeoutMs, Access access,
                          std::unique_ptr<FileLock>* lock) = 0;

  // Renames |from| to |to| within the folder, never replacing: kAlreadyExists when |to| is
  // taken.
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  // Removes the file (or link) |name|; a link's target is never touched.
  virtual Status removeFile(const std::string& name) = 0;
  // Copies the regular file |from| into the new file |to|, made with the rights of
  // |access|: kAlreadyExists when |to| is taken, which is then left as it was. A copy that
  // fails once |to| was made leaves no file there.
  virtual Status copyFile(const std::string& from, const std::string& to, Access access) = 0;
  // Names of the entries, without "." and "..", in no particular order.
  virtual Status list(std::vector<std::string>* names) = 0;
};

}  // namespace platform
