#pragma once
// The files, folders, links, rights and locks of the Win32 Env (file_env_*_win32.cc and
// friends); env_win32.cc derives the whole Env from it with the registry, the known
// folders, the user, the OS, time and COM. Private to src/platform/win32/.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"

namespace platform::win32 {

class Win32FileEnv : public Env {
 public:
  // ---- files and folders ----
  PathInfo pathInfo(const std::string& path) override;
  Status readFile(const std::string& path, std::string* data,
                  std::optional<uint64_t> maxBytes = std::nullopt) override;
  Status openRandomAccess(const std::string& path,
                          std::unique_ptr<RandomAccessFile>* file) override;
  Status openWritable(const std::string& path, OpenMode mode, std::unique_ptr<WritableFile>* file,
                      Access access = Access::kUsual) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status removeFile(const std::string& path) override;
  Status removeDirectory(const std::string& path) override;
  Status createDirectory(const std::string& path, Access access = Access::kUsual) override;
  Status listDirectory(const std::string& path, std::vector<std::string>* names) override;
  Status copyFile(const std::string& from, const std::string& to) override;
  Status truncateFile(const std::string& path) override;
  Status syncFile(const std::string& path) override;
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
  Status openReplacement(const std::string& path, const std::string& replaced,
                         const PathInfo& replacedInfo, std::unique_ptr<WritableFile>* file,
                         bool* rightsComplete) override;
  Status giveRightsOf(const std::string& replaced, const PathInfo& replacedInfo,
                      const std::string& path) override;

  // ---- inter-process locks ----
  Status lockFile(const std::string& lockPath, int timeoutMs,
                  std::unique_ptr<FileLock>* lock) override;

  // ---- folders held open ----
  Status openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) override;
};

// The owner key that PathInfo::ownerId carries for an owner (a 32-bit digest of its SID),
// and that of the user this process runs as: Env::userId.
uint32_t currentUserOwnerKey();

}  // namespace platform::win32
