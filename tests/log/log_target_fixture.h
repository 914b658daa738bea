#pragma once
// The fixture of the log file target's tests: a sandbox, a fault-injecting Env under a
// clock that stands still, and helpers that read what the target left in the log folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/log_file_reader.h"
#include "log/log_rotation.h"
#include "log/log_target_default.h"
#include "log/log_test_env.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"

namespace logtest {

constexpr char kRule[] =
    "******************************************************************************";

class LogTargetFileTest : public testsupport::SandboxTest {
 protected:
  LogTargetFileTest() : fault_(&testsupport::baseEnv()), clock_(&fault_), use_(&clock_) {}

  // Small limits so that a few lines rotate; the check runs on every line unless asked.
  brume::LogTargetOptions smallLimits(uint64_t limit, int intervalMs = 0) {
    brume::LogTargetOptions options;
    options.traceSizeLimit = options.debugSizeLimit = options.sizeLimit = limit;
    options.rotationCheckIntervalMs = intervalMs;
    return options;
  }
  std::string logPath() { return logPathOf(sandbox()); }
  std::string folder() { return logFolderOf(sandbox()); }
  std::vector<std::string> messages() { return messagesOf(readLogFile(logPath())); }
  // Rotated copies in the log folder, oldest name first.
  std::vector<std::string> rotatedCopies() {
    std::vector<std::string> names;
    platform::defaultEnv().listDirectory(folder(), &names);
    std::vector<std::string> copies;
    for (const std::string& name : names) {
      if (brume::parseRotatedCopyName(name, "Korrin.log")) copies.push_back(name);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
  }
  std::string copyNameNow() {
    return brume::rotatedCopyPath(logPath(), clock_.localTime(clock_.nowMicros()));
  }
  // The copy's path relative to the sandbox root, for the sandbox's helpers.
  std::string relative(const std::string& path) { return path.substr(sandbox().root().size() + 1); }

  platform::FaultInjectionEnv fault_;
  ClockEnv clock_;
  platform::ScopedEnvOverride use_;
};

}  // namespace logtest
