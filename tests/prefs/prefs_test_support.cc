#include "prefs_test_support.h"

#include "prefs/vault_preferences.h"

namespace prefstest {

void PrefsTest::SetUp() {
  sandbox().makeDirectories("data/Varnell/Brume");
  // Every test starts as a process that has not told the host of the default key yet.
  prefs::forgetDefaultKeyNoticeForTesting();
  prefs::PreferenceStore::createInstance();
}

void PrefsTest::TearDown() { prefs::PreferenceStore::destroyInstance(); }

}  // namespace prefstest
