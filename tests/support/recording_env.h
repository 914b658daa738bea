#pragma once
// RecordingEnv: an Env that forwards every call and records each call that creates a file
// or folder, with the rights it was asked to give, and each call that changes the rights of
// an item afterwards. Tests of "owner-only from the first byte" read the record: every
// creating call names the rights it gives, and no item is restricted after its making.
// Folders held open through it (openDirectory) record what is made in them too, their
// calls named "<folder>/<name>". Thread-safe.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/directory_handle.h"
#include "platform/env_wrapper.h"

namespace testsupport {

// What a creating call was asked to give the item it makes.
enum class GivenRights {
  kUsual,      // Access::kUsual
  kOwnerOnly,  // Access::kOwnerOnly, or a call that always makes its item so (lockFile)
  kLikeOther,  // the rights of another file (copyFile, openReplacement)
};

struct RecordedCall {
  std::string call;  // "openWritable", "createDirectory", "lockFile", "copyFile",
                     // "openReplacement", "folder.openWritable", ...; or for a call that
                     // changes rights: "setPermissions", "makeOwnerOnly", ...
  std::string path;  // the item made or changed
  GivenRights rights = GivenRights::kUsual;
  bool restricts = false;  // a change of others' rights on an existing item
  // How an "openWritable" call opened its file (kCreateNew: only a new file, never one
  // already at the path or behind a link).
  platform::OpenMode mode = platform::OpenMode::kTruncate;
};

class RecordingEnv : public platform::EnvWrapper {
 public:
  explicit RecordingEnv(platform::Env* target) : EnvWrapper(target) {}

  std::vector<RecordedCall> calls() const;
  // The calls that made |path| or changed its rights, in order.
  std::vector<RecordedCall> callsFor(const std::string& path) const;
  // The calls that changed an item's rights after its making.
  std::vector<RecordedCall> restrictions() const;
  void record(RecordedCall call);

  platform::Status openWritable(const std::string& path, platform::OpenMode mode,
                                std::unique_ptr<platform::WritableFile>* file,
                                platform::Access access = platform::Access::kUsual) override;
  platform::Status createDirectory(const std::string& path,
                                   platform::Access access = platform::Access::kUsual) override;
  platform::Status copyFile(const std::string& from, const std::string& to) override;
  platform::Status openReplacement(const std::string& path, const std::string& replaced,
                                   const platform::PathInfo& replacedInfo,
                                   std::unique_ptr<platform::WritableFile>* file,
                                   bool* rightsComplete) override;
  platform::Status lockFile(const std::string& lockPath, int timeoutMs,
                            std::unique_ptr<platform::FileLock>* lock) override;
  platform::Status openDirectory(const std::string& path,
                                 std::unique_ptr<platform::DirectoryHandle>* dir) override;

  platform::Status setReadOnly(const std::string& path, bool readOnly) override;
  platform::Status setPermissions(const std::string& path, uint32_t mode) override;
  platform::Status makeOwnerOnly(const std::string& path) override;
  platform::Status removeOthersAccess(const std::string& path,
                                      const platform::PathInfo& info) override;
  platform::Status grantFullControl(const std::string& path) override;
  platform::Status giveRightsOf(const std::string& replaced, const platform::PathInfo& replacedInfo,
                                const std::string& path) override;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;  // guarded by mutex_
};

}  // namespace testsupport
