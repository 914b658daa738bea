#include "support/counting_env.h"

#include <utility>

namespace bench {
namespace {

// Counts every read of the file it wraps into its Env. |env| must outlive it.
class CountingFile : public platform::RandomAccessFile {
 public:
  CountingFile(std::unique_ptr<platform::RandomAccessFile> file, CountingEnv* env, std::string path)
      : file_(std::move(file)), env_(env), path_(std::move(path)) {}

  platform::Status read(uint64_t offset, size_t length, std::string* data) override {
    platform::Status status = file_->read(offset, length, data);
    env_->count(path_, status.isOk() ? data->size() : 0);
    return status;
  }

 private:
  std::unique_ptr<platform::RandomAccessFile> file_;
  CountingEnv* env_;
  const std::string path_;
};

}  // namespace

CountingEnv::CountingEnv(std::string watchedPath)
    : EnvWrapper(&platform::defaultEnv()), watchedPath_(std::move(watchedPath)), override_(this) {}

platform::Status CountingEnv::readFile(const std::string& path, std::string* data,
                                       std::optional<uint64_t> maxBytes) {
  platform::Status status = EnvWrapper::readFile(path, data, maxBytes);
  // What came back is what was read; a failed read counts as a call without bytes.
  count(path, status.isOk() ? data->size() : 0);
  return status;
}

platform::Status CountingEnv::openRandomAccess(const std::string& path,
                                               std::unique_ptr<platform::RandomAccessFile>* file) {
  std::unique_ptr<platform::RandomAccessFile> opened;
  platform::Status status = EnvWrapper::openRandomAccess(path, &opened);
  if (status.isOk()) *file = std::make_unique<CountingFile>(std::move(opened), this, path);
  return status;
}

void CountingEnv::count(const std::string& path, uint64_t bytes) {
  all.calls++;
  all.bytes += bytes;
  if (!watchedPath_.empty() && path == watchedPath_) {
    watched.calls++;
    watched.bytes += bytes;
  }
}

void CountingEnv::reset() {
  all.reset();
  watched.reset();
}

}  // namespace bench
