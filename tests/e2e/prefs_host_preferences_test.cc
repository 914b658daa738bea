// prefs-host with the preference commands behind it: answers on stdout, exit code 1 for
// "Failure", values kept across requests of one shell.
#include <gtest/gtest.h>

#include "host_process.h"
#include "support/sandbox.h"

namespace e2e {
namespace {

class PrefsHostPreferencesTest : public testsupport::SandboxTest {};

TEST_F(PrefsHostPreferencesTest, ShellSetsAndReadsAValue) {
  HostRun r = runPrefsHost(
      sandbox(), {"--log-level", "70", "shell"},
      "SetValue <tavprefs><appID>app</appID><key>k</key><value>v 1</value>"
      "<global>true</global></tavprefs>\n"
      "GetValue <tavprefs><appID>app</appID><key>k</key><global>true</global></tavprefs>\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Success\nv 1\n");
}

TEST_F(PrefsHostPreferencesTest, FailureAnswerExitsOne) {
  HostRun r = runPrefsHost(sandbox(), {"--log-level", "70", "send", "SetValue",
                                       "<tavprefs><appID>app</appID></tavprefs>"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Failure\n");
}

}  // namespace
}  // namespace e2e
