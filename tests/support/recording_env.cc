/*
 * Keeps a list of calls that make items or change their rights, and passes the work on to the
 * wrapped Env. An entry is added before the call is forwarded, so a failed attempt is in the list
 * as well. Opening a folder adds no entry but returns a wrapping handle, which reports what is
 * made through it to the same RecordingEnv. The list is shared by the Env and its handles under
 * one mutex, which is held only while the list is touched and not during the forwarded call.
 */
#include "support/recording_env.h"

#include "platform/path.h"

namespace testsupport {
namespace {

using platform::Access;
using platform::DirectoryHandle;
using platform::FileLock;
using platform::OpenMode;
using platform::PathInfo;
using platform::Status;
using platform::WritableFile;

// Whatever is not kOwnerOnly counts as usual.
GivenRights given(Access access) {
  return access == Access::kOwnerOnly ? GivenRights::kOwnerOnly : GivenRights::kUsual;
}

// Records what is made in the folder it holds, then forwards.
class RecordingDirectoryHandle final : public DirectoryHandle {
 public:
  // |env| is held as a plain pointer, so the RecordingEnv must outlive each handle opened through
  // it; |target| is owned.
  RecordingDirectoryHandle(RecordingEnv* env, std::string path,
                           std::unique_ptr<DirectoryHandle> target)
      : env_(env), path_(std::move(path)), target_(std::move(target)) {}

  PathInfo info() override { return target_->info(); }
  Status makeOwnerOnly() override {
    // The folder itself is the item changed, so the entry carries the handle's own path and no
    // entry name.
    env_->record({"folder.makeOwnerOnly", path_, GivenRights::kOwnerOnly, true});
    return target_->makeOwnerOnly();
  }
  PathInfo entryInfo(const std::string& name) override { return target_->entryInfo(name); }
  Status openDirectory(const std::string& name, std::unique_ptr<DirectoryHandle>* dir) override {
    std::unique_ptr<DirectoryHandle> opened;
    const Status status = target_->openDirectory(name, &opened);
    // Subfolders are wrapped too, with the joined path, so recording continues at any depth: a
    // file "c" made in "b" under "/a" is listed with the path of all three. On failure |*dir| is
    // left as it was.
    if (status) {
      *dir = std::make_unique<RecordingDirectoryHandle>(env_, entry(name), std::move(opened));
    }
    return status;
  }
  Status createDirectory(const std::string& name, Access access) override {
    env_->record({"folder.createDirectory", entry(name), given(access), false});
    return target_->createDirectory(name, access);
  }
  Status openWritable(const std::string& name, OpenMode mode, Access access,
                      std::unique_ptr<WritableFile>* file, PathInfo* opened) override {
    // The entry does not carry |mode|: its mode field keeps the default kTruncate, whatever was
    // passed.
    env_->record({"folder.openWritable", entry(name), given(access), false});
    return target_->openWritable(name, mode, access, file, opened);
  }
  Status readFile(const std::string& name, std::string* data, uint64_t maxBytes) override {
    return target_->readFile(name, data, maxBytes);
  }
  Status openRandomAccess(const std::string& name,
                          std::unique_ptr<platform::RandomAccessFile>* file,
                          PathInfo* opened) override {
    return target_->openRandomAccess(name, file, opened);
  }
  Status lockFile(const std::string& name, int timeoutMs, Access access,
                  std::unique_ptr<FileLock>* lock) override {
    // Recorded because locking may create the lock file; here the caller chooses its rights,
    // unlike in RecordingEnv::lockFile.
    env_->record({"folder.lockFile", entry(name), given(access), false});
    return target_->lockFile(name, timeoutMs, access, lock);
  }
  Status rename(const std::string& from, const std::string& to) override {
    // Makes no new item, so it is not recorded: entries stay under the old name, and callsFor()
    // with the new one does not find them.
    return target_->rename(from, to);
  }
  Status removeFile(const std::string& name) override { return target_->removeFile(name); }
  Status copyFile(const std::string& from, const std::string& to, Access access) override {
    // The item made is the copy, so the entry names |to| and not the source.
    env_->record({"folder.copyFile", entry(to), given(access), false});
    return target_->copyFile(from, to, access);
  }
  Status list(std::vector<std::string>* names) override { return target_->list(names); }

 private:
  std::string entry(const std::string& name) const { return platform::joinPath(path_, name); }

  RecordingEnv* env_;
  const std::string path_;
  std::unique_ptr<DirectoryHandle> target_;
};

}  // namespace

std::vector<RecordedCall> RecordingEnv::calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

std::vector<RecordedCall> RecordingEnv::callsFor(const std::string& path) const {
  std::vector<RecordedCall> found;
  // Goes through calls(), which locks and returns a copy. Holding mutex_ here as well would
  // deadlock, since std::mutex is not recursive. The paths are compared as exact text, so another
  // spelling of the same path does not match.
  for (const RecordedCall& call : calls()) {
    if (call.path == path) found.push_back(call);
  }
  return found;
}

std::vector<RecordedCall> RecordingEnv::restrictions() const {
  std::vector<RecordedCall> found;
  for (const RecordedCall& call : calls()) {
    // Chosen by the flag and not by the call's name, so a folder handle's makeOwnerOnly is
    // included and setReadOnly is not.
    if (call.restricts) found.push_back(call);
  }
  return found;
}

void RecordingEnv::record(RecordedCall call) {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(std::move(call));
}

Status RecordingEnv::openWritable(const std::string& path, OpenMode mode,
                                  std::unique_ptr<WritableFile>* file, Access access) {
  record({"openWritable", path, given(access), false, mode});
  // The qualified name reaches the base class's forwarding; an unqualified call would come back to
  // this override without end.
  return EnvWrapper::openWritable(path, mode, file, access);
}

Status RecordingEnv::createDirectory(const std::string& path, Access access) {
  record({"createDirectory", path, given(access), false});
  return EnvWrapper::createDirectory(path, access);
}

Status RecordingEnv::copyFile(const std::string& from, const std::string& to) {
  // There is no Access argument to record: the copy takes its rights from another file, hence
  // kLikeOther.
  record({"copyFile", to, GivenRights::kLikeOther, false});
  return EnvWrapper::copyFile(from, to);
}

Status RecordingEnv::openReplacement(const std::string& path, const std::string& replaced,
                                     const PathInfo& replacedInfo,
                                     std::unique_ptr<WritableFile>* file, bool* rightsComplete) {
  // |path| is the new file being made; |replaced| only supplies the rights and is not recorded.
  record({"openReplacement", path, GivenRights::kLikeOther, false});
  return EnvWrapper::openReplacement(path, replaced, replacedInfo, file, rightsComplete);
}

Status RecordingEnv::lockFile(const std::string& lockPath, int timeoutMs,
                              std::unique_ptr<FileLock>* lock) {
  // No access is passed in, so the entry states kOwnerOnly as a fixed value.
  record({"lockFile", lockPath, GivenRights::kOwnerOnly, false});
  return EnvWrapper::lockFile(lockPath, timeoutMs, lock);
}

Status RecordingEnv::openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) {
  std::unique_ptr<DirectoryHandle> opened;
  const Status status = EnvWrapper::openDirectory(path, &opened);
  // The handle is wrapped only on success; a failure leaves |*dir| untouched and returns the
  // status as it came.
  if (status) *dir = std::make_unique<RecordingDirectoryHandle>(this, path, std::move(opened));
  return status;
}

Status RecordingEnv::setReadOnly(const std::string& path, bool readOnly) {
  // The owner's own write bit: never a right of others.
  record({"setReadOnly", path, GivenRights::kUsual, false});
  return EnvWrapper::setReadOnly(path, readOnly);
}

Status RecordingEnv::setPermissions(const std::string& path, uint32_t mode) {
  // The mode bits are not kept, and the entry is marked as a restriction whatever they are, even
  // if they widen the rights.
  record({"setPermissions", path, GivenRights::kUsual, true});
  return EnvWrapper::setPermissions(path, mode);
}

Status RecordingEnv::makeOwnerOnly(const std::string& path) {
  record({"makeOwnerOnly", path, GivenRights::kOwnerOnly, true});
  return EnvWrapper::makeOwnerOnly(path);
}

Status RecordingEnv::removeOthersAccess(const std::string& path, const PathInfo& info) {
  record({"removeOthersAccess", path, GivenRights::kOwnerOnly, true});
  return EnvWrapper::removeOthersAccess(path, info);
}

Status RecordingEnv::grantFullControl(const std::string& path) {
  // Marked as a change of rights after the making, although it grants access, so restrictions()
  // lists it too.
  record({"grantFullControl", path, GivenRights::kUsual, true});
  return EnvWrapper::grantFullControl(path);
}

Status RecordingEnv::giveRightsOf(const std::string& replaced, const PathInfo& replacedInfo,
                                  const std::string& path) {
  // Unlike openReplacement, this changes an item that already exists, which is why the same
  // kLikeOther comes with the restricting flag set.
  record({"giveRightsOf", path, GivenRights::kLikeOther, true});
  return EnvWrapper::giveRightsOf(replaced, replacedInfo, path);
}

}  // namespace testsupport
