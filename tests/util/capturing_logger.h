#pragma once
// A process logger that keeps every message, installed for the lifetime of the object.
#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "log/logger.h"

class CapturingLogger : public Logger {
 public:
  struct Line {
    int level;
    NativeString tag;
    NativeString text;
  };

  CapturingLogger() : override_(this) {}

  bool levelEnabled(int) const override { return true; }
  void writeMessage(int level, const NativeString& tag, const NativeString& text) override {
    lines.push_back({level, tag, text});
  }

  std::vector<Line> lines;

 private:
  ScopedProcessLoggerOverride override_;
};
