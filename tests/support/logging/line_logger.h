#pragma once
// LineLogger: a process logger for tests that keeps every message as one line
// "<level> <tag>: <text>" in UTF-8, so that tests compare log lines as the texts they are.
// InstalledLineLogger is one that is the process logger while it lives. Safe from several
// threads.
#include <mutex>
#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "log/logger.h"

namespace testsupport {

class LineLogger : public Logger {
 public:
  bool levelEnabled(int) const override { return true; }
  void writeMessage(int level, const NativeString& tag, const NativeString& text) override;

  std::vector<std::string> lines() const;
  // The lines of the component |tag|, in order.
  std::vector<std::string> linesOf(const std::string& tag) const;
  bool contains(const std::string& line) const { return count(line) > 0; }
  int count(const std::string& line) const;
  // How many lines hold |text| anywhere.
  int countContaining(const std::string& text) const;
  bool mentions(const std::string& text) const { return countContaining(text) > 0; }
  void clear();

 private:
  mutable std::mutex mu_;
  std::vector<std::string> lines_;  // GUARDED_BY(mu_)
};

// A LineLogger that is the process logger from construction to destruction; the logger it
// replaced is put back afterwards.
class InstalledLineLogger : public LineLogger {
 public:
  InstalledLineLogger() : override_(this) {}

 private:
  ScopedProcessLoggerOverride override_;
};

}  // namespace testsupport
