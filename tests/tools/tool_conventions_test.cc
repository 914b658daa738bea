// What the three tools have in common, run as built programs: --version, options written
// "--name VALUE" or "--name=VALUE", a usage error in one line, and a standard output that
// cannot be written failing the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/sandbox.h"
#include "support/table_rows.h"
#include "tool_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using tooltest::ToolRun;

constexpr const char* kTools[] = {"prefs-host", "tavvault", "tavconfig-sign"};

class ToolConventionsTest : public testsupport::SandboxTest {
 protected:
  ToolRun tool(const std::string& program, const std::vector<std::string>& args) {
    return tooltest::runTool(sandbox(), program, args);
  }
};

TEST_F(ToolConventionsTest, VersionNamesTheLibraryAndItsSoname) {
  for (const char* program : kTools) {
    SCOPED_TRACE(program);
    const ToolRun run = tool(program, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // std::regex: the Windows build's GoogleTest has only its simple regular expressions.
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex(std::string(program) +
                            " [0-9.]+\nTavPrefsCoreExt library [0-9.]+ "
                            "\\((libTavPrefsCoreExt\\.so\\.[0-9]+|TavPrefsCoreExt\\.dll)\\)\n")))
        << run.out;
  }
}

struct FormsCase {
  const char* name;
  const char* program;
  std::vector<std::string> spaced;  // "{dir}" stands for the sandbox's temporary folder
  std::vector<std::string> joined;
};
void PrintTo(const FormsCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class ToolOptionFormsTest : public ToolConventionsTest,
                            public ::testing::WithParamInterface<FormsCase> {
 protected:
  std::vector<std::string> expand(std::vector<std::string> args) {
    for (std::string& arg : args) {
      const size_t at = arg.find("{dir}");
      if (at != std::string::npos) arg.replace(at, 5, sandbox().path("tmp"));
    }
    return args;
  }
};

// Both forms of each option mean the same: the same answer, the same exit code.
TEST_P(ToolOptionFormsTest, BothFormsOfAnOptionMeanTheSame) {
  const ToolRun spaced = tool(GetParam().program, expand(GetParam().spaced));
  const ToolRun joined = tool(GetParam().program, expand(GetParam().joined));
  EXPECT_NE(spaced.exitCode, 2) << spaced.err;
  EXPECT_EQ(joined.exitCode, spaced.exitCode) << joined.err;
  EXPECT_EQ(joined.out, spaced.out);
  EXPECT_EQ(joined.err, spaced.err);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOption, ToolOptionFormsTest,
    ::testing::Values(
        FormsCase{
            "HostOptions",
            "prefs-host",
            {"--log-level", "70", "--applet-id", "a", "--applet-version", "2", "--instance-id", "i",
             "--applet-dir", "{dir}", "--person", "P", "send", "Anything"},
            {"--log-level=70", "--applet-id=a", "--applet-version=2", "--instance-id=i",
             "--applet-dir={dir}", "--person=P", "send", "Anything"}},
        FormsCase{"HostGetDefault",
                  "prefs-host",
                  {"--log-level=70", "get", "app", "k", "--default", "d", "--person", "P"},
                  {"--log-level=70", "get", "app", "k", "--default=d", "--person=P"}},
        FormsCase{"HostLog",
                  "prefs-host",
                  {"log", "--file", "{dir}/none.log", "--level", "WARN"},
                  {"log", "--file={dir}/none.log", "--level=WARN"}},
        FormsCase{"VaultFile",
                  "tavvault",
                  {"inspect", "--file", "{dir}/none.db", "--json"},
                  {"inspect", "--file={dir}/none.db", "--json"}},
        FormsCase{"SignPrivate",
                  "tavconfig-sign",
                  {"sign", "--private", "{dir}/none.der", "{dir}/TavConfig.xml"},
                  {"sign", "--private={dir}/none.der", "{dir}/TavConfig.xml"}},
        FormsCase{"VerifyPublic",
                  "tavconfig-sign",
                  {"verify", "--public", "{dir}/none.der", "{dir}/TavConfig.xml"},
                  {"verify", "--public={dir}/none.der", "{dir}/TavConfig.xml"}}),
    testsupport::kRowName);

struct UsageCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
};
void PrintTo(const UsageCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class ToolUsageTest : public ToolConventionsTest,
                      public ::testing::WithParamInterface<UsageCase> {};

// A mistake costs one line naming it and the way to the help; the help itself is for
// --help alone.
TEST_P(ToolUsageTest, AMistakeIsOneLineAndExitsTwo) {
  const std::string program = GetParam().program;
  const ToolRun run = tool(program, GetParam().args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith(program));
  EXPECT_THAT(run.err, HasSubstr(program + " --help"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, ToolUsageTest,
    ::testing::Values(
        UsageCase{"HostNothing", "prefs-host", {}},
        UsageCase{"HostFlagWithValue", "prefs-host", {"--high-dpi=1", "send", "X"}},
        UsageCase{"HostGetFlagWithValue",
                  "prefs-host",
                  {"--log-level=70", "get", "app", "k", "--global=yes"}},
        UsageCase{"HostEmptyJoinedValue", "prefs-host", {"--log-level=", "send", "X"}},
        UsageCase{"VaultNothing", "tavvault", {}},
        UsageCase{"VaultJsonWithValue", "tavvault", {"inspect", "--json=yes"}},
        UsageCase{"VaultEmptyFile", "tavvault", {"inspect", "--file="}},
        UsageCase{"SignNothing", "tavconfig-sign", {}},
        UsageCase{"SignUnknownCommand", "tavconfig-sign", {"bogus"}},
        UsageCase{
            "SignWholeWithValue", "tavconfig-sign", {"sign", "--whole=no", "--private=a", "c.xml"}},
        UsageCase{"SignMissingKey", "tavconfig-sign", {"keygen", "--private=a"}}),
    testsupport::kRowName);

#ifndef _WIN32
struct FullOutputCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
};
void PrintTo(const FullOutputCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class ToolFullOutputTest : public ToolConventionsTest,
                           public ::testing::WithParamInterface<FullOutputCase> {};

// The failure is told once, with the system's reason, also when it came long before the
// end (the help is more than a buffer holds).
constexpr char kFullDeviceReason[] = ": cannot write standard output: No space left on device\n";

TEST_P(ToolFullOutputTest, AnAnswerThatCannotBeWrittenFailsTheRun) {
  const std::string program = GetParam().program;
  const ToolRun run = tooltest::runToolWithFullOutput(sandbox(), program, GetParam().args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr(program + kFullDeviceReason));
  EXPECT_EQ(run.err.find(": cannot write standard output"),
            run.err.rfind(": cannot write standard output"))
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    EveryTool, ToolFullOutputTest,
    ::testing::Values(
        FullOutputCase{"HostHelp", "prefs-host", {"--help"}},
        FullOutputCase{"HostVersion", "prefs-host", {"--version"}},
        FullOutputCase{"HostSend", "prefs-host", {"--log-level=70", "send", "Anything"}},
        FullOutputCase{
            "HostSet", "prefs-host", {"--log-level=70", "set", "app", "k", "v", "--global"}},
        FullOutputCase{"VaultHelp", "tavvault", {"--help"}},
        FullOutputCase{"VaultVersion", "tavvault", {"--version"}},
        FullOutputCase{"SignHelp", "tavconfig-sign", {"--help"}},
        FullOutputCase{"SignVersion", "tavconfig-sign", {"--version"}}),
    testsupport::kRowName);

// The log's lines are its answer: printed once or followed, a full output ends the run with
// exit status 1 and one line giving the reason, as for every other command.

TEST_F(ToolConventionsTest, TheLogIntoAFullOutputStopsWithTheReason) {
  // An encrypted value is the vault's work, which the extension's own log records.
  ASSERT_EQ(
      tool("prefs-host", {"--log-level=70", "set", "app", "k", "v", "--global", "--encrypted"})
          .exitCode,
      0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"log"}, std::vector<std::string>{"log", "--follow"}}) {
    SCOPED_TRACE(args.back());
    const ToolRun run = tooltest::runToolWithFullOutput(sandbox(), "prefs-host", args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, std::string("prefs-host") + kFullDeviceReason);
  }
}

// keygen's answer is the setting; a pair whose setting was never shown is removed, so that
// the next keygen is not refused by it.
TEST_F(ToolConventionsTest, KeygenIntoAFullOutputLeavesNoKeys) {
  const std::vector<std::string> args = {"keygen", "--private=" + sandbox().path("tmp/k.der"),
                                         "--public=" + sandbox().path("tmp/k.pub.der")};
  const ToolRun full = tooltest::runToolWithFullOutput(sandbox(), "tavconfig-sign", args);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_THAT(full.err, HasSubstr("cannot write standard output"));
  EXPECT_FALSE(sandbox().exists("tmp/k.der"));
  EXPECT_FALSE(sandbox().exists("tmp/k.pub.der"));
  const ToolRun again = tool("tavconfig-sign", args);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(sandbox().exists("tmp/k.der"));
}
#endif

}  // namespace
