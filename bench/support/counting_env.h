#pragma once
// CountingEnv: an Env that forwards everything and counts the file reads that go through
// it, so that a benchmark can report how many bytes an operation read: each readFile call,
// and each read of a file opened with openRandomAccess, counts as one call with the bytes
// it returned. Reads of every path are counted in |all|, those of the watched path also in
// |watched|. Installs itself as the process-wide Env for its lifetime. Counters may be
// read and reset from the benchmark's thread while no operation is running.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/env_wrapper.h"

namespace bench {

struct ReadCounts {
  std::atomic<uint64_t> calls{0};
  std::atomic<uint64_t> bytes{0};
  void reset() {
    calls = 0;
    bytes = 0;
  }
};

class CountingEnv : public platform::EnvWrapper {
 public:
  // |watchedPath| may be empty (nothing is watched).
  explicit CountingEnv(std::string watchedPath = std::string());

  platform::Status readFile(const std::string& path, std::string* data,
                            std::optional<uint64_t> maxBytes) override;
  platform::Status openRandomAccess(const std::string& path,
                                    std::unique_ptr<platform::RandomAccessFile>* file) override;

  void watch(const std::string& path) { watchedPath_ = path; }
  void reset();
  // Adds one read of |bytes| bytes of |path|.
  void count(const std::string& path, uint64_t bytes);

  ReadCounts all;
  ReadCounts watched;

 private:
  std::string watchedPath_;
  platform::ScopedEnvOverride override_;
};

}  // namespace bench
