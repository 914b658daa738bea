// prefs-host with the preference commands behind it: answers on stdout, exit code 1 for
// "Failure" and 4 for a value that is not there, values kept across requests of one shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_process.h"
#include "support/sandbox.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PrefsHostPreferencesTest : public testsupport::SandboxTest {
 protected:
  HostRun host(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "--log-level=70");
    return runPrefsHost(sandbox(), args, input);
  }
};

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

// A value is never stored empty, so an empty answer without --default is "not found";
// "Failure" is the extension's refusal only where it refuses (an empty key), and otherwise
// a value like any other.
TEST_F(PrefsHostPreferencesTest, GetTellsNotFoundApartFromFailure) {
  ASSERT_EQ(host({"set", "app", "word", "Failure", "--global"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* out;
  };
  const Case cases[] = {
      {{"get", "app", "absent", "--global"}, 4, "\n"},
      {{"get", "app", "absent", "--global", "--default", "d"}, 0, "d\n"},
      {{"get", "app", "absent", "--global", "--default="}, 0, "\n"},
      {{"get", "app", "word", "--global"}, 0, "Failure\n"},
      {{"get", "app", "", "--global"}, 1, "Failure\n"},
      {{"get", "", "word", "--global", "--default", "d"}, 1, "Failure\n"},
  };
  for (const Case& c : cases) {
    const HostRun run = host(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[2] << " " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[2];
  }
}

TEST_F(PrefsHostPreferencesTest, ShellExitsWithTheLastFailingLine) {
  struct Case {
    const char* name;
    const char* input;
    int exitCode;
  };
  const Case cases[] = {
      {"AllDone", "set app k v --global\nget app k --global\n", 0},
      {"FailureThenDone", "set app k v\nget app k --global --default d\n", 1},
      {"NotFoundThenFailure", "get app absent --global\nsave ''\n", 1},
      {"FailureThenNotFound", "save ''\nget app absent --global\nsave app\n", 4},
      {"UsageThenDone", "get app\nsave app\n", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host({"shell"}, c.input).exitCode, c.exitCode) << c.name;
  }
}

// Only the commands, the extension's own messages and "send" are taken: any other first
// word is a mistake to point at, not a message name to send.
TEST_F(PrefsHostPreferencesTest, ShellRefusesAnUnknownWordWithItsLineNumber) {
  const HostRun run = runPrefsHost(sandbox(), {"--log-level=20", "shell"},
                                   "# settings\n"
                                   "save app\n"
                                   "sav app\n"
                                   "get app\n"
                                   "get app 'open\n"
                                   "save app\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "Success\nSuccess\n");
  EXPECT_THAT(run.err, HasSubstr("prefs-host shell: line 3: sav: unknown command"));
  EXPECT_THAT(run.err, HasSubstr("prefs-host shell: line 4: get: expected 2 argument(s)"));
  EXPECT_THAT(run.err, HasSubstr("prefs-host shell: line 5: get: a quote is not closed"));
  EXPECT_THAT(run.err, Not(HasSubstr("message is not defined")));
}

TEST_F(PrefsHostPreferencesTest, SendInsideTheShellIsSendOutside) {
  const std::string body =
      "<tavprefs><appID>app</appID><key>k</key><value>a b</value>"
      "<global>true</global></tavprefs>";
  const HostRun outside = host({"send", "SetValue", body});
  const HostRun inside = host({"shell"}, "send SetValue " + body +
                                             "\nsend GetValue <tavprefs><appID>app</appID>"
                                             "<key>k</key><global>true</global></tavprefs>\n"
                                             "send Anything\nsend\n");
  EXPECT_EQ(outside.out, "Success\n");
  EXPECT_EQ(inside.out, "Success\na b\n\n");
  EXPECT_EQ(inside.exitCode, 2);
  EXPECT_THAT(inside.err, HasSubstr("line 4: send: usage: send NAME [BODY]"));
}

// A request the tool builds and the extension will refuse or queue is explained on stderr
// before it is sent; the answer on stdout is the extension's, unchanged.
TEST_F(PrefsHostPreferencesTest, SaysOnStderrWhyItsOwnRequestWillFail) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{"set", "app", "k", ""},
       1,
       "Failure\n",
       "prefs-host set: an empty VALUE is never stored: the answer will be Failure (clear "
       "removes a value)\n"},
      {{"set", "app", "k", "v"},
       1,
       "Failure\n",
       "prefs-host set: neither --global nor --person, and no person GUID yet: the value is "
       "queued until `person` is set, and the answer is Failure (the queue ends with this "
       "process)\n"},
      {{"clear", "app", "k"},
       1,
       "Failure\n",
       "prefs-host clear: neither --global nor --person, and no person GUID yet: the answer will "
       "be Failure (a removal is not queued)\n"},
      {{"get", "app", "k", "--default", "d"},
       0,
       "d\n",
       "prefs-host get: neither --global nor --person, and no person GUID yet: no person's value "
       "is read, only the default is answered\n"},
      {{"get", "", "k", "--global"},
       1,
       "Failure\n",
       "prefs-host get: an empty APP: the answer will be Failure\n"},
      {{"clear", "app", "", "--global"},
       1,
       "Failure\n",
       "prefs-host clear: an empty KEY: the answer will be Failure\n"},
      {{"save", ""}, 1, "Failure\n", "prefs-host save: an empty APP: the answer will be Failure\n"},
      {{"person", ""},
       1,
       "Failure\n",
       "prefs-host person: an empty GUID: the answer will be Failure\n"},
      {{"set", "app", "k", "v", "--global"}, 0, "Success\n", ""},
      {{"set", "app", "k", "v", "--person", "P"}, 0, "Success\n", ""},
      {{"--person", "P", "clear", "app", "k"}, 0, "Success\n", ""},
  };
  for (const Case& c : cases) {
    const HostRun run = host(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.err;
    EXPECT_EQ(run.out, c.out) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// Inside the shell the note carries the line number, and a person set by an earlier line
// counts.
TEST_F(PrefsHostPreferencesTest, ShellNotesKnowThePersonOfEarlierLines) {
  const HostRun run = host({"shell"}, "set app k v\nperson P\nset app k v\nget app k\n");
  EXPECT_EQ(run.out, "Failure\nSuccess\nSuccess\nv\n");
  EXPECT_EQ(run.err,
            "prefs-host shell: line 1: set: neither --global nor --person, and no person GUID "
            "yet: the value is queued until `person` is set, and the answer is Failure (the "
            "queue ends with this process)\n");
}

}  // namespace
}  // namespace e2e
