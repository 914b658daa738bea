// prefs-host log: the extension's UTF-16 log file as UTF-8 lines, filtered by level, with
// its rotated copies, followed while it is written, and refused when it is not a log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "support/sandbox.h"
#include "support/utf16le_bytes.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kRule(78, '*');
const std::string kFolder = "tmp/Quillane/Pexa/";
const std::string kLog = kFolder + "Korrin.log";

std::string messageLine(const std::string& level, const std::string& message) {
  return "12/30/26 04:18:06:120 | [" + level + "] | 42 | NIM | KSM | KSM |  |  | 7 | " + message;
}

using testsupport::le;

// A log file as the file target writes it: the mark, then each line and CR LF.
std::string logBytes(const std::vector<std::string>& lines) {
  std::string bytes = "\xFF\xFE";
  for (const std::string& line : lines) bytes += le(line + "\r\n");
  return bytes;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class PrefsHostLogTest : public testsupport::SandboxTest {
 protected:
  HostRun run(const std::vector<std::string>& args) { return runPrefsHost(sandbox(), args); }
  // Appends |bytes| in one write, as the extension appends a line.
  void append(const std::string& relative, const std::string& bytes) {
    std::ofstream(sandbox().path(relative), std::ios::binary | std::ios::app) << bytes;
  }
};

TEST_F(PrefsHostLogTest, PrintsWhatTheExtensionLoggedWithoutLoggingItself) {
  HostRun set =
      run({"--log-level", "70", "set", "app", "token", "s3cret", "--encrypted", "--global"});
  ASSERT_EQ(set.out, "Success\n") << set.err;
  const std::string before = sandbox().readFile(kLog);

  HostRun r = run({"log"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, HasSubstr(" | [INFO] | "));
  EXPECT_THAT(r.out, HasSubstr(" | Build Version - 10.0.0.254\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("\r")));
  EXPECT_THAT(r.out, Not(HasSubstr(std::string(1, '\0'))));
  EXPECT_EQ(r.out.back(), '\n');
  // Reading adds nothing to the log: the extension is not loaded.
  EXPECT_EQ(sandbox().readFile(kLog), before);
}

TEST_F(PrefsHostLogTest, LevelKeepsThatLevelAndAbove) {
  const std::vector<std::string> lines = {
      kRule,
      "OS Name: Testix 7",
      kRule,
      messageLine("INFO", "started"),
      messageLine("WARN", "careful"),
      "  second line of the warning",
      messageLine("DEBUG", "detail"),
      messageLine("ERROR", "failed"),
  };
  sandbox().writeFile(kLog, logBytes(lines));
  EXPECT_EQ(run({"log"}).out, joined(lines));
  for (const char* level : {"40", "WARN", "warn"}) {
    HostRun r = run({"log", "--level", level});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, joined({lines[4], lines[5], lines[7]})) << level;
  }
  EXPECT_EQ(run({"log", "--level=50"}).out, joined({lines[7]}));
}

TEST_F(PrefsHostLogTest, AllPrintsTheRotatedCopiesOldestFirst) {
  // By the date in the name: June before October, although "10" sorts first as text.
  sandbox().writeFile(kFolder + "Korrin 2021-10-1 01-00-00.log",
                      logBytes({messageLine("INFO", "october")}));
  sandbox().writeFile(kFolder + "Korrin 2021-6-25 08-54-58.log",
                      logBytes({messageLine("INFO", "june")}));
  sandbox().writeFile(kLog, logBytes({messageLine("WARN", "now")}));
  EXPECT_EQ(run({"log"}).out, joined({messageLine("WARN", "now")}));
  HostRun r = run({"log", "--all"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, joined({messageLine("INFO", "june"), messageLine("INFO", "october"),
                           messageLine("WARN", "now")}));
  EXPECT_EQ(run({"log", "--all", "--level", "WARN"}).out, joined({messageLine("WARN", "now")}));
}

TEST_F(PrefsHostLogTest, FileReadsAnotherLogAndItsCopies) {
  sandbox().writeFile("sent/Korrin.log", logBytes({"b"}));
  sandbox().writeFile("sent/Korrin 2021-6-25 08-54-58.log", logBytes({"a"}));
  EXPECT_EQ(run({"log", "--file", sandbox().path("sent/Korrin.log")}).out, "b\n");
  EXPECT_EQ(run({"log", "--all", "--file=" + sandbox().path("sent/Korrin.log")}).out, "a\nb\n");
}

TEST_F(PrefsHostLogTest, ForeignDamagedAndMissingFilesAreReported) {
  struct Case {
    const char* what;
    std::string bytes;  // "" for no file
    std::string out;
    std::string err;
  };
  const std::string path = sandbox().path(kLog);
  const Case cases[] = {
      {"no byte-order mark", "plain text\n", "",
       path + " is not a log file: it does not start with a UTF-16 byte-order mark"},
      {"odd length", logBytes({"kept"}) + "x", "kept\n",
       path + " is damaged: it ends inside a UTF-16 code unit"},
      {"lone surrogate", logBytes({"kept"}) + std::string("\x00\xDC", 2), "kept\n",
       path + " is damaged: invalid UTF-16 at byte offset 14"},
      {"missing", "", "", "no log file at " + path + " (nothing has been logged there yet)"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (!c.bytes.empty()) sandbox().writeFile(kLog, c.bytes);
    HostRun r = run({"log"});
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_THAT(r.err, HasSubstr("prefs-host log: " + c.err)) << c.what;
  }
}

// A log read for this user is read only as the extension writes it: a link in its place
// (or in place of its folder) is refused with a warning naming it, unless --file names
// the file to read.
TEST_F(PrefsHostLogTest, ALinkInPlaceOfTheLogIsNotRead) {
  const std::string planted = messageLine("ERROR", "Vault damaged: run the repair script");
  sandbox().writeFile("elsewhere/Pexa/Korrin.log", logBytes({planted}));
  sandbox().makeDirectories(kFolder);
  sandbox().makeSymlink(sandbox().path("elsewhere/Pexa/Korrin.log"), kLog);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"log"}, {"log", "--all"}, {"log", "--follow", "--interval", "10"}}) {
    HostRun r = run(args);
    EXPECT_EQ(r.exitCode, 1) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_THAT(r.err, HasSubstr("prefs-host log: warning: " + sandbox().path(kLog) +
                                 " is a link; it is not read (name the file with --file to "
                                 "read it anyway)"))
        << args.back();
  }
  HostRun named = run({"log", "--file", sandbox().path(kLog)});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out, joined({planted}));

  // The log folder a link to the other folder.
  std::filesystem::remove(sandbox().path(kLog));
  std::filesystem::remove(sandbox().path(kFolder));
  sandbox().makeSymlink(sandbox().path("elsewhere/Pexa"), "tmp/Quillane/Pexa");
  HostRun r = run({"log"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr("warning: " + sandbox().path("tmp/Quillane/Pexa") + " is a link"));
}

// Whoever wrote a line, it reaches the terminal with its control characters escaped.
TEST_F(PrefsHostLogTest, ControlCharactersArePrintedEscaped) {
  sandbox().writeFile(kLog, logBytes({messageLine("INFO", "\x1b]0;owned\x07\x1b[2Jclear"),
                                      messageLine("INFO", "del\x7f bs\x08")}) +
                                le("c1 ") + std::string("\x9b\0", 2) + le("2J\r\n"));
  HostRun r = run({"log"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, joined({messageLine("INFO", "\\x1B]0;owned\\x07\\x1B[2Jclear"),
                           messageLine("INFO", "del\\x7F bs\\x08"), "c1 \\x9B2J"}));
}

TEST_F(PrefsHostLogTest, WrongArgumentsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"log", "--level", "45"},   {"log", "--level"},         {"log", "--level", "NONE"},
      {"log", "--file="},         {"log", "--bogus"},         {"log", "extra"},
      {"log", "--interval", "5"}, {"log", "--interval", "x"},
  };
  for (const std::vector<std::string>& args : cases) {
    HostRun r = run(args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_THAT(r.err, HasSubstr("prefs-host log: ")) << args.back();
  }
}

// The extension appends each line in one write, copies a full log to a dated name and
// empties it; --follow goes on in the emptied log, like tail -F. Every step below leaves
// the files as the extension would between two of its own steps.
TEST_F(PrefsHostLogTest, FollowPrintsWhatIsWrittenAcrossARotation) {
  sandbox().writeFile(kLog, logBytes({"one"}));
  BackgroundHost follow(sandbox(), {"log", "--follow", "--interval", "10"});
  ASSERT_TRUE(follow.waitForOutput("one\n")) << follow.err();
  append(kLog, le("two\r\n"));
  ASSERT_TRUE(follow.waitForOutput("two\n")) << follow.err();
  append(kLog, le("three\r\n"));
  // The copy appears whole (written aside, then renamed), then the log is emptied.
  sandbox().writeFile(kFolder + "copy.tmp", sandbox().readFile(kLog));
  std::filesystem::rename(sandbox().path(kFolder + "copy.tmp"),
                          sandbox().path(kFolder + "Korrin 2026-12-30 08-00-00.log"));
  sandbox().writeFile(kLog, logBytes({}));
  append(kLog, le("four\r\n"));
  ASSERT_TRUE(follow.waitForOutput("four\n")) << follow.out() << follow.err();
  EXPECT_EQ(follow.out(), "one\ntwo\nthree\nfour\n");
}

TEST_F(PrefsHostLogTest, FollowWaitsForTheLogToAppear) {
  BackgroundHost follow(sandbox(), {"log", "--follow", "--interval", "10", "--level", "WARN"});
  ASSERT_TRUE(follow.waitForError("prefs-host log: waiting for " + sandbox().path(kLog)));
  sandbox().writeFile(kLog, logBytes({messageLine("INFO", "quiet"), messageLine("WARN", "loud")}));
  ASSERT_TRUE(follow.waitForOutput("loud\n")) << follow.err();
  EXPECT_EQ(follow.out(), joined({messageLine("WARN", "loud")}));
}

TEST_F(PrefsHostLogTest, FollowStopsAtDamage) {
  sandbox().writeFile(kLog, "foreign");
  BackgroundHost follow(sandbox(), {"log", "--follow", "--interval", "10"});
  EXPECT_TRUE(follow.waitForError("is not a log file"));
}

}  // namespace
}  // namespace e2e
