#pragma once
// Helpers of the log tests: a clock the test moves, and the paths of the sandboxed log.
#include <string>

#include "log/file_logger.h"
#include "platform/env_wrapper.h"
#include "support/sandbox.h"

namespace logtest {

// An Env whose clocks stand still until the test moves them.
class ClockEnv : public platform::EnvWrapper {
 public:
  explicit ClockEnv(platform::Env* target, int64_t nowMicros = 1624611298000000LL)
      : EnvWrapper(target), nowMicros_(nowMicros) {}
  int64_t nowMicros() override { return nowMicros_; }
  int64_t monotonicMillis() override { return monotonicMillis_; }
  void advanceMillis(int64_t ms) {
    monotonicMillis_ += ms;
    nowMicros_ += ms * 1000;
  }

 private:
  int64_t nowMicros_;
  int64_t monotonicMillis_ = 1000000;
};

inline std::string logFolderOf(const testsupport::Sandbox& sandbox) {
  return sandbox.path("tmp/Quillane/Pexa");
}
inline std::string logPathOf(const testsupport::Sandbox& sandbox) {
  return sandbox.path("tmp/Quillane/Pexa/Korrin.log");
}

}  // namespace logtest
