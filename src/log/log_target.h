#pragma once
// LogTargetBase: where the process logger hands its formatted messages.
#include "brumeutils/strings.h"

namespace brume {

// One message with the fields of its line, as the logger hands it over.
struct LogMessage {
  int level = 0;
  NativeString processId;
  NativeString component;  // "NIM"
  NativeString module;     // "KSM"
  NativeString tag;
  NativeString field1;  // stays empty
  NativeString field2;  // stays empty
  NativeString text;
};

class LogTargetBase {
 public:
  virtual ~LogTargetBase() = default;
  // Messages below this level are dropped.
  virtual int level() const = 0;
  // Writes one message; failures are never reported to the caller. Thread-safe.
  virtual void write(const LogMessage& message) = 0;
};

}  // namespace brume
