#pragma once
// The files, folders, links, rights and locks of the POSIX Env (file_env_*_posix.cc);
// env_posix.cc derives the whole Env from it with the locations, the registry stand-in,
// the machine facts, the user, the OS, time and the COM balance. Private to
// src/platform/posix/.
#include <sys/types.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/posix/error_posix.h"
#include "platform/posix/file_handles_posix.h"

namespace platform::posix {

class PosixFileEnv : public Env {
 public:
  // ---- files and folders ----
  PathInfo pathInfo(const std::string& path) override;
  Status readFile(const std::string& path, std::string* data,
                  std::optional<uint64_t> maxBytes = std::nullopt) override;
  Status openRandomAccess(const std::string& path,
                          std::unique_ptr<RandomAccessFile>* file) override;
  Status openWritable(const std::string& path, OpenMode mode, std::unique_ptr<WritableFile>* file,
                      Access access = Access::kUsual) override;
  Status copyFile(const std::string& from, const std::string& to) override;
  Status truncateFile(const std::string& path) override;
  Status syncFile(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status removeFile(const std::string& path) override;
  Status removeDirectory(const std::string& path) override;
  Status createDirectory(const std::string& path, Access access = Access::kUsual) override;
  Status listDirectory(const std::string& path, std::vector<std::string>* names) override;
  Status syncDirectory(const std::string& path) override;
  Status setReadOnly(const std::string& path, bool readOnly) override;
  Status setPermissions(const std::string& path, uint32_t mode) override;
  Status createSymlink(const std::string& target, const std::string& link) override;
  Status realPath(const std::string& path, std::string* resolved) override;
  Status readLink(const std::string& path, std::string* target) override;

  // ---- who may use an item ----
  bool ownedByCurrentUser(const PathInfo& info) override;
  Status makeOwnerOnly(const std::string& path) override;
  Status removeOthersAccess(const std::string& path, const PathInfo& info) override;
  Status grantFullControl(const std::string& path) override;
  Status mayReadAndWrite(const std::string& path, bool* allowed) override;

  // ---- replacing a file (the atomic writer) ----
  Status openReplacement(const std::string& path, const std::string& /*replaced*/,
                         const PathInfo& replacedInfo, std::unique_ptr<WritableFile>* file,
                         bool* rightsComplete) override;
  Status giveRightsOf(const std::string& /*replaced*/, const PathInfo& replacedInfo,
                      const std::string& path) override;

  // ---- inter-process locks ----
  Status lockFile(const std::string& lockPath, int timeoutMs,
                  std::unique_ptr<FileLock>* lock) override;

  // ---- folders held open ----
  Status openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) override;

 private:
  // Opens |path| for writing in |mode|; a file this creates asks for |createMode|. A file
  // is only ever made by an exclusive creation that follows no link (O_EXCL, O_NOFOLLOW),
  // so that it has its rights from its first byte and is never made through a link
  // someone left at |path|; an existing file is opened as open(2) opens it.
  Status openWritableWith(const std::string& path, OpenMode mode, mode_t createMode,
                          std::unique_ptr<WritableFile>* file);
  // Creates a new file beside |path| (its name with ".tmp-<process>-<counter>") with
  // |mode|, exclusively and through no link: *temporary names it, *fd holds it.
  Status createBeside(const std::string& path, mode_t mode, std::string* temporary, ScopedFd* fd);
};

// The error of the call that just failed, from errno.
inline Status lastError() { return posixError(errno); }

}  // namespace platform::posix
