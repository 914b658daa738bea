#include "prefs_test_support.h"

#include "prefs/host_log.h"
#include "prefs/vault_preferences.h"

namespace prefstest {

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

void PrefsTest::SetUp() {
  sandbox().makeDirectories("data/Varnell/Brume");
  // Every test starts as a process that has not told the host of the default key yet.
  prefs::forgetDefaultKeyNoticeForTesting();
  prefs::PreferenceStore::createInstance();
}

void PrefsTest::TearDown() { prefs::PreferenceStore::destroyInstance(); }

}  // namespace prefstest
