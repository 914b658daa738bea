#pragma once
// Helpers of the configuration check's tests, shared with the layers above it: the
// extension's own host log lines and the two string conversions.
#include <string>
#include <vector>

#include "brumeutils/string_utils.h"
#include "support/logging/host_log_capture.h"

namespace configtest {

struct LoggedLine {
  int level;
  std::string className;
  std::string text;
};

// The extension's own host log lines (component "TavPrefsCoreExt") while it lives.
class HostLogCapture {
 public:
  std::vector<LoggedLine> lines() const;
  bool contains(int level, const std::string& text) const;
  void clear() { capture_.clear(); }

 private:
  testsupport::HostLogCapture capture_;
};

inline NativeString N(const std::string& s) { return brume::toNative(s); }
inline std::string U(const NativeString& s) { return brume::toUtf8(s); }

}  // namespace configtest
