#include "platform/faulty_directory_handle.h"

#include "platform/path.h"

namespace platform {
namespace {

using Op = FaultInjectionEnv::Op;

// A lock taken again meets the same rules as the first taking.
class FaultyFileLock final : public FileLock {
 public:
  FaultyFileLock(FaultInjectionEnv* fault, std::string path, std::unique_ptr<FileLock> target)
      : fault_(fault), path_(std::move(path)), target_(std::move(target)) {}
  void unlock() override { target_->unlock(); }
  Status relock(int timeoutMs) override {
    Status status = fault_->check(Op::kLockFile, path_);
    return status ? target_->relock(timeoutMs) : status;
  }
  PathInfo info() const override { return target_->info(); }

 private:
  FaultInjectionEnv* fault_;
  const std::string path_;
  std::unique_ptr<FileLock> target_;
};

class FaultyDirectoryHandle final : public DirectoryHandle {
 public:
  FaultyDirectoryHandle(FaultInjectionEnv* fault, std::string path,
                        std::unique_ptr<DirectoryHandle> target)
      : fault_(fault), path_(std::move(path)), target_(std::move(target)) {}

  PathInfo info() override { return fault_->overridePathInfo(path_, target_->info()); }

  Status makeOwnerOnly() override {
    Status status = fault_->check(Op::kSetPermissions, path_);
    return status ? target_->makeOwnerOnly() : status;
  }

  PathInfo entryInfo(const std::string& name) override {
    return fault_->overridePathInfo(entry(name), target_->entryInfo(name));
  }

  Status openDirectory(const std::string& name, std::unique_ptr<DirectoryHandle>* dir) override {
    Status status = fault_->check(Op::kOpenDirectory, entry(name));
    if (!status) return status;
    std::unique_ptr<DirectoryHandle> opened;
    status = target_->openDirectory(name, &opened);
    if (status) *dir = makeFaultyDirectoryHandle(fault_, entry(name), std::move(opened));
    return status;
  }

  Status createDirectory(const std::string& name, Access access) override {
    Status status = fault_->check(Op::kCreateDirectory, entry(name));
    return status ? target_->createDirectory(name, access) : status;
  }

  Status openWritable(const std::string& name, OpenMode mode, Access access,
                      std::unique_ptr<WritableFile>* file, PathInfo* opened) override {
    Status status = fault_->check(Op::kOpenWritable, entry(name));
    if (!status) return status;
    std::unique_ptr<WritableFile> target;
    status = target_->openWritable(name, mode, access, &target, opened);
    if (!status) return status;
    *opened = fault_->overridePathInfo(entry(name), *opened);
    *file = fault_->wrapWritable(entry(name), std::move(target));
    return status;
  }

  Status openRandomAccess(const std::string& name, std::unique_ptr<RandomAccessFile>* file,
                          PathInfo* opened) override {
    Status status = fault_->check(Op::kReadFile, entry(name));
    if (!status) return status;
    std::unique_ptr<RandomAccessFile> target;
    status = target_->openRandomAccess(name, &target, opened);
    if (!status) return status;
    *opened = fault_->overridePathInfo(entry(name), *opened);
    *file = fault_->wrapRandomAccess(entry(name), std::move(target));
    return status;
  }

  Status readFile(const std::string& name, std::string* data, uint64_t maxBytes) override {
    Status status = fault_->check(Op::kReadFile, entry(name));
    return status ? target_->readFile(name, data, maxBytes) : status;
  }

  Status lockFile(const std::string& name, int timeoutMs, Access access,
                  std::unique_ptr<FileLock>* lock) override {
    Status status = fault_->check(Op::kLockFile, entry(name));
    if (!status) return status;
    std::unique_ptr<FileLock> taken;
    status = target_->lockFile(name, timeoutMs, access, &taken);
    if (status) *lock = std::make_unique<FaultyFileLock>(fault_, entry(name), std::move(taken));
    return status;
  }

  Status rename(const std::string& from, const std::string& to) override {
    Status status = fault_->check(Op::kRename, entry(from), entry(to));
    return status ? target_->rename(from, to) : status;
  }

  Status removeFile(const std::string& name) override {
    Status status = fault_->check(Op::kRemoveFile, entry(name));
    return status ? target_->removeFile(name) : status;
  }

  Status copyFile(const std::string& from, const std::string& to, Access access) override {
    Status status = fault_->check(Op::kCopyFile, entry(from), entry(to));
    return status ? target_->copyFile(from, to, access) : status;
  }

  Status list(std::vector<std::string>* names) override {
    Status status = fault_->check(Op::kListDirectory, path_);
    return status ? target_->list(names) : status;
  }

 private:
  std::string entry(const std::string& name) const { return joinPath(path_, name); }

  FaultInjectionEnv* fault_;
  const std::string path_;
  std::unique_ptr<DirectoryHandle> target_;
};

}  // namespace

std::unique_ptr<DirectoryHandle> makeFaultyDirectoryHandle(
    FaultInjectionEnv* fault, std::string path, std::unique_ptr<DirectoryHandle> target) {
  return std::make_unique<FaultyDirectoryHandle>(fault, std::move(path), std::move(target));
}

}  // namespace platform
