#include "config_test_support.h"

#include "config/host_log.h"

namespace configtest {

std::vector<LoggedLine> HostLogCapture::lines() const {
  std::vector<LoggedLine> lines;
  for (const testsupport::HostLogLine& line : capture_.linesOf(prefs::kHostLogComponent)) {
    lines.push_back(LoggedLine{line.level, U(line.className), U(line.text)});
  }
  return lines;
}

bool HostLogCapture::contains(int level, const std::string& text) const {
  for (const LoggedLine& line : lines()) {
    if (line.level == level && line.text == text) return true;
  }
  return false;
}

}  // namespace configtest
