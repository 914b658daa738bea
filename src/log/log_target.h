#pragma once
// LogTargetBase: where the process logger hands its formatted messages.
#include "log/log_message.h"

namespace brume {

class LogTargetBase {
 public:
  virtual ~LogTargetBase() = default;
  // Messages below this level are dropped.
  virtual int level() const = 0;
  // Writes one message; failures are never reported to the caller. Thread-safe.
  virtual void write(const LogMessage& message) = 0;
};

}  // namespace brume
