// prefs-host, the host stand-in, driven as a person drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "host_process.h"
#include "platform/env.h"
#include "support/sandbox.h"
#include "support/table_rows.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class PrefsHostTest : public testsupport::SandboxTest {
 protected:
  HostRun run(const std::vector<std::string>& args, const std::string& input = "") {
    return runPrefsHost(sandbox(), args, input);
  }
};

TEST_F(PrefsHostTest, SendOfAnUnknownMessageShowsTheWarningAndAnEmptyAnswer) {
  HostRun r = run({"send", "Anything", "<tavprefs/>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n");
  EXPECT_THAT(r.err, HasSubstr("TavPrefsCoreExt AppletMessageManager: MethodNotFound: "
                               "WARN: Anything message is not defined\n"));
}

TEST_F(PrefsHostTest, LoadsTheLibraryNamedByLib) {
  HostRun r = run({"--lib", TAVPREFS_LIBRARY_PATH, "--log-level", "70", "send", "Anything"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(PrefsHostTest, ShellAnswersEachRequestLineInOneProcess) {
  HostRun r =
      run({"--log-level", "20", "shell"},
          "send First <tavprefs/>\n# a comment\n\n   \nsend Second\r\n  # indented comment\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n\n");
  EXPECT_THAT(r.err, HasSubstr("WARN: First message is not defined"));
  EXPECT_THAT(r.err, HasSubstr("WARN: Second message is not defined"));
  size_t warnings = 0;
  for (size_t at = r.err.find("message is not defined"); at != std::string::npos;
       at = r.err.find("message is not defined", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 2u) << r.err;
}

TEST_F(PrefsHostTest, LogLevelFiltersHostLines) {
  HostRun quiet = run({"--log-level", "40", "send", "Anything"});
  EXPECT_EQ(quiet.err, "");
  HostRun chatty = run({"--log-level=10", "send", "Anything"});
  EXPECT_THAT(chatty.err, HasSubstr("[INFO] TavPrefsCoreExt: Initialize called: "));
  EXPECT_THAT(chatty.err, HasSubstr("[INFO] TavPrefsCoreExt: Finalize called: "));
}

TEST_F(PrefsHostTest, StartUpDocumentCarriesTheOptionsEscaped) {
  HostRun r = run({"--applet-id", "a<b&c", "--applet-version", "9", "--instance-id", "i'1",
                   "--applet-dir", "/x\"y", "--high-dpi", "--log-level", "30", "send", "X"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Initialize called: <CommandLineArguments>"
                               "<appletID>a&lt;b&amp;c</appletID><appletVersion>9</appletVersion>"
                               "<appletInstanceID>i&apos;1</appletInstanceID>"
                               "<appletDIR>/x&quot;y</appletDIR><isHighDPI>1</isHighDPI>"
                               "</CommandLineArguments>"));
}

TEST_F(PrefsHostTest, PersonBeforeTheCommandIsSetFirst) {
  // A per-person value is written only once the person is known; without it the write
  // waits in the queue and is dropped at exit.
  HostRun set = run({"--person", "p-1", "--log-level", "70", "set", "app", "size", "10"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out, "Success\n");
  HostRun get = run({"--person=p-1", "--log-level", "70", "get", "app", "size"});
  EXPECT_EQ(get.out, "10\n") << get.err;
  HostRun sent = run({"--person", "p-1", "--log-level", "70", "send", "GetValue",
                      "<tavprefs><appID>app</appID><key>size</key></tavprefs>"});
  EXPECT_EQ(sent.out, "10\n") << sent.err;
  HostRun nobody = run({"--log-level", "70", "get", "app", "size"});
  EXPECT_EQ(nobody.out, "\n") << nobody.err;
  EXPECT_EQ(nobody.exitCode, 4);
}

// A fresh profile: prefs-host makes nothing itself, so that it shows what a host sees; the
// first plain write makes the folder, the owner's alone.
TEST_F(PrefsHostTest, TheFirstPlainWriteOfAFreshProfileMakesTheFolder) {
  ASSERT_FALSE(sandbox().exists("data/Varnell"));
  HostRun r = run({"--log-level", "70", "send", "Anything"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(sandbox().exists("data/Varnell"));
  r = run({"--log-level", "70", "send", "SetValue",
           "<tavprefs><appID>app</appID><key>k</key><value>v</value><global>true</global>"
           "</tavprefs>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Success\n");
  for (const char* folder : {"data/Varnell", "data/Varnell/Brume"}) {
    EXPECT_EQ(platform::env().pathInfo(sandbox().path(folder)).mode, 0700u) << folder;
  }
  EXPECT_EQ(platform::env().pathInfo(sandbox().path("data/Varnell/Brume/app.default.prefs")).mode,
            0600u);
}

TEST_F(PrefsHostTest, HelpPrintsUsage) {
  for (const char* flag : {"--help", "-h"}) {
    HostRun r = run({flag});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.out, StartsWith("usage: prefs-host"));
    EXPECT_THAT(r.out, HasSubstr("\n  send NAME [BODY]"));
    EXPECT_THAT(r.out, HasSubstr("\n  shell"));
    EXPECT_EQ(r.err, "");
  }
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* reason;
};
void PrintTo(const UsageCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class PrefsHostUsageTest : public PrefsHostTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PrefsHostUsageTest, ExitsTwoWithAOneLineReason) {
  HostRun r = run(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, StartsWith("prefs-host: "));
  EXPECT_THAT(r.err, HasSubstr(GetParam().reason));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, PrefsHostUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command"},
        UsageCase{"UnknownCommand", {"bogus"}, "unknown command"},
        UsageCase{"UnknownOption", {"--bogus", "send", "X"}, "unknown option"},
        UsageCase{"SendWithoutName", {"send"}, "usage: prefs-host [OPTIONS] send NAME [BODY]"},
        UsageCase{"SendWithTooManyWords", {"send", "a", "b", "c"}, "usage:"},
        UsageCase{"ShellWithAWord", {"shell", "extra"}, "usage: prefs-host [OPTIONS] shell (see"},
        UsageCase{"LogLevelNotANumber", {"--log-level", "abc", "send", "X"}, "--log-level"},
        UsageCase{"LibWithoutValue", {"--lib"}, "needs a value"},
        UsageCase{"PersonWithoutValue", {"--person"}, "option --person needs a value"}),
    testsupport::kRowName);

TEST_F(PrefsHostTest, MissingLibraryIsReportedWithItsOwnExitCode) {
  HostRun r = run({"--lib", sandbox().path("nowhere.so"), "send", "X"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_THAT(r.err, HasSubstr("cannot load"));
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace e2e
