#include "support/counting_env.h"

#include <utility>

namespace bench {

CountingEnv::CountingEnv(std::string watchedPath)
    : EnvWrapper(&platform::defaultEnv()), watchedPath_(std::move(watchedPath)), override_(this) {}

platform::Status CountingEnv::readFile(const std::string& path, std::string* data,
                                       std::optional<uint64_t> maxBytes) {
  platform::Status status = EnvWrapper::readFile(path, data, maxBytes);
  // What came back is what was read; a failed read counts as a call without bytes.
  const uint64_t bytes = status.isOk() ? data->size() : 0;
  all.calls++;
  all.bytes += bytes;
  if (!watchedPath_.empty() && path == watchedPath_) {
    watched.calls++;
    watched.bytes += bytes;
  }
  return status;
}

void CountingEnv::reset() {
  all.reset();
  watched.reset();
}

}  // namespace bench
