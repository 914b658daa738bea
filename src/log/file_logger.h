#pragma once
// FileLogger: the process logger over the log file target. Built once per process (see
// processLogger()); tests build their own with injected target options.
#include "log/log_target_default.h"
#include "log/logger.h"

namespace brume {

class FileLogger : public Logger {
 public:
  // Builds the target (level from the marker files, log folder), sets the level switches
  // and writes the two start-up lines.
  explicit FileLogger(LogTargetOptions options = LogTargetOptions());

  bool levelEnabled(int level) const override;
  void writeMessage(int level, const NativeString& tag, const NativeString& text) override;

  LogTargetDefault& target() { return target_; }

 private:
  LogTargetDefault target_;
  // TRACE, DEBUG, INFO, WARN, ERROR, FATAL: on when the target's level is at most theirs.
  bool levelSwitches_[6];
};

}  // namespace brume
