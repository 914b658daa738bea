// The process logger over its file: line format, levels, start-up lines, redaction and
// the marker files, observed in the bytes of the log.
#include "log/file_logger.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "brumeutils/log_levels.h"
#include "log/log_file_reader.h"
#include "log/log_test_env.h"
#include "support/sandbox.h"
#include "support/table_rows.h"

namespace {

using logtest::logPathOf;
using logtest::messagesOf;
using logtest::parseLogLine;
using logtest::readLogFile;
using testsupport::SandboxTest;

// A new logger writes these two lines before anything a test logs, so a test's first message is at
// index 2 and the expected line counts are 2 plus the messages sent.
constexpr char kBuildVersionLine[] = "Build Version - 10.0.0.254";
constexpr char kVerbosityLine[] = "Logging Level verbosity Set  to 4";

class FileLoggerTest : public SandboxTest {
 protected:
  // Reads the file anew on each call, so a content taken earlier does not show what was logged
  // after it.
  logtest::LogFileContent log() { return readLogFile(logPathOf(sandbox())); }
  std::vector<std::string> messages() { return messagesOf(log()); }
};

TEST_F(FileLoggerTest, StartsWithByteOrderMarkAndStartupLines) {
  brume::FileLogger logger;
  const logtest::LogFileContent content = log();
  ASSERT_TRUE(content.readable);
  // FF FE is the byte order mark of UTF-16 in little-endian order.
  EXPECT_EQ(content.firstTwoBytes, "\xFF\xFE");
  ASSERT_EQ(content.lines.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const logtest::ParsedLine line = parseLogLine(content.lines[i]);
    ASSERT_TRUE(line.valid) << content.lines[i];
    EXPECT_EQ(line.level, "INFO");
    EXPECT_EQ(line.processId, std::to_string(::getpid()));
    EXPECT_EQ(line.tag, "KSM");
    EXPECT_EQ(line.threadId, std::to_string(platform::env().threadId()));
  }
  EXPECT_EQ(parseLogLine(content.lines[0]).message, kBuildVersionLine);
  EXPECT_EQ(parseLogLine(content.lines[1]).message, kVerbosityLine);
}

TEST_F(FileLoggerTest, LineHasEveryFieldInOrder) {
  logtest::ClockEnv clock(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&clock);
  brume::FileLogger logger;
  logger.warn("CryptEngine", "value %d of %s", 7, "seven");
  const logtest::LogFileContent content = log();
  ASSERT_EQ(content.lines.size(), 3u);
  // The expected timestamp is built from a time read after the write, so the comparison needs the
  // clock to give the same time here as it gave the logger.
  const int64_t now = clock.nowMicros();
  // Adding 1000 and dropping the first digit pads the milliseconds to three digits: 5007000
  // microseconds are 5007 ms, the remainder is 7, and 1007 becomes "007".
  const std::string timestamp = platform::env().formatLocalTime(now, "%x %X") + ":" +
                                std::to_string(1000 + now / 1000 % 1000).substr(1);
  // The two fields between tag and thread id are empty but keep their separators, and parseLogLine
  // counts on them.
  EXPECT_EQ(content.lines[2], timestamp + " | [WARN] | " + std::to_string(::getpid()) +
                                  " | NIM | KSM | CryptEngine |  |  | " +
                                  std::to_string(platform::env().threadId()) +
                                  " | value 7 of seven");
}

TEST_F(FileLoggerTest, WritesOnlyLevelsAtOrAboveItsOwn) {
  brume::FileLogger logger;
  logger.trace("T", "trace");
  logger.debug("T", "debug");
  logger.info("T", "info");
  logger.warn(u"T", u"warn %s", u"wide");
  logger.error("T", "error");
  logger.fatal(u"T", u"fatal");
  // A number outside the table goes by the level and is named ALL.
  EXPECT_TRUE(logger.levelEnabled(35));
  // With no marker file the level is info, so these two checks also say that its number lies above
  // 25 and not above 35.
  EXPECT_FALSE(logger.levelEnabled(25));
  logger.writeMessage(35, u"T", u"odd");
  logger.writeMessage(25, u"T", u"too low");
  std::vector<std::string> levels;
  // The range refers to a member of the value log() returns, which keeps that temporary alive
  // until the loop ends.
  for (const std::string& line : log().lines) levels.push_back(parseLogLine(line).level);
  // The first two INFO entries are the start-up lines; the trace and debug messages and the one
  // numbered 25 leave nothing behind.
  EXPECT_EQ(levels,
            (std::vector<std::string>{"INFO", "INFO", "INFO", "WARN", "ERROR", "FATAL", "ALL"}));
  EXPECT_EQ(messages().back(), "odd");
  // Index 3 follows two start-up lines and the info message. The wide format and its argument come
  // out as plain text.
  EXPECT_EQ(messages()[3], "warn wide");
}

TEST_F(FileLoggerTest, CutsMessagesAtTheirMaximumLength) {
  brume::FileLogger logger;
  logger.info("T", "%s", std::string(3000, 'x').c_str());
  EXPECT_EQ(messages().back(), std::string(Logger::kMaxMessageLength, 'x'));
  // A character of two UTF-16 units that does not fit goes as a whole.
  logger.info("T", "%s\xF0\x9F\x98\x80", std::string(Logger::kMaxMessageLength - 1, 'y').c_str());
  // After the y's one unit is free and the emoji needs two. Writing its first half would leave a
  // lone surrogate in the file, so the message ends one unit short.
  EXPECT_EQ(messages().back(), std::string(Logger::kMaxMessageLength - 1, 'y'));
}

TEST_F(FileLoggerTest, RedactsBeforeWriting) {
  // The marker lowers the level to trace before the logger is made, so that the debug call below
  // passes the level check.
  sandbox().writeFile("tmp/Korrin.trace", "");
  brume::FileLogger logger;
  logger.info("KSM", "<Password>hunter2</Password> <user></user>");
  logger.debug("KSM", "Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln");
  const logtest::LogFileContent content = log();
  ASSERT_EQ(content.lines.size(), 4u);
  // Only the element's text is masked, whatever its length, and the empty element stays as it was.
  EXPECT_EQ(parseLogLine(content.lines[2]).message, "<Password>****</Password> <user></user>");
  // A message holding a bearer token is replaced as a whole, and the notice in its place is a WARN
  // although the call was a debug one.
  EXPECT_EQ(parseLogLine(content.lines[3]).level, "WARN");
  EXPECT_EQ(parseLogLine(content.lines[3]).message, "Found access/device token. Log skipped.");
}

// The cut comes after the masking: an element that straddles it is masked all the same,
// and no part of its text reaches the file.
TEST_F(FileLoggerTest, RedactsBeforeCutting) {
  brume::FileLogger logger;
  // The padding puts the element across the maximum length; a change of kMaxMessageLength may call
  // for another count here, or the test no longer covers the straddling case.
  const std::string before(1000, 'a');
  logger.info("T", "%s<password>hunter2-and-then-some-more</password>", before.c_str());
  const std::string message = messages().back();
  EXPECT_EQ(message, (before + "<password>****</password>").substr(0, Logger::kMaxMessageLength));
  std::string bytes;
  ASSERT_TRUE(platform::defaultEnv().readFile(logPathOf(sandbox()), &bytes));
  // Searches the whole decoded file and not just the parsed message. The shortened word also finds
  // a password that was cut off part-way.
  EXPECT_EQ(brume::utf16ToUtf8(
                std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2))
                .find("hunter"),
            std::string::npos);
}

// A line break inside a message would start what looks like a line of its own.
TEST_F(FileLoggerTest, LineBreaksInsideAMessageAreEscaped) {
  brume::FileLogger logger;
  logger.info("T", "one\r\n01/01/70 00:00:00:000 | [FATAL] | forged\ntwo\rthree");
  const logtest::LogFileContent content = log();
  // Two start-up lines and one message: an unescaped "\r\n" would make the reader count four. Lone
  // "\n" and "\r" do not split lines there, so the comparison below is what covers them.
  ASSERT_EQ(content.lines.size(), 3u);
  EXPECT_EQ(parseLogLine(content.lines[2]).message,
            "one\\r\\n01/01/70 00:00:00:000 | [FATAL] | forged\\ntwo\\rthree");
}

// A terminal showing the log must never act on what a message holds: every C0 control,
// DEL and C1 control is written as "\xNN", in the message and in the tag alike.
TEST_F(FileLoggerTest, ControlCharactersInsideAMessageAreEscaped) {
  struct Case {
    const char* message;
    const char* written;
  };
  // A C1 control takes two bytes in UTF-8 but is written by its code point: C2 9B becomes "\x9B".
  // U+00A0, the first character past that range, is kept, and so is a backslash sequence that was
  // already text. The split literals keep the digit 2 from being read as part of the hex escape.
  const Case cases[] = {
      {"\x1b]0;owned\x07title", "\\x1B]0;owned\\x07title"},
      {"clear\x1b[2J\x1b[H", "clear\\x1B[2J\\x1B[H"},
      {"tab\there, bell\a, back\b, nul-free\x01\x1f",
       "tab\\x09here, bell\\x07, back\\x08, nul-free\\x01\\x1F"},
      {"del\x7f", "del\\x7F"},
      {"csi\xc2\x9b"
       "2J, nel\xc2\x85, first C1\xc2\x80",
       "csi\\x9B"
       "2J, nel\\x85, first C1\\x80"},
      {"kept: \xc2\xa0\xc3\xa9\xe2\x82\xac \\x1B", "kept: \xc2\xa0\xc3\xa9\xe2\x82\xac \\x1B"},
  };
  brume::FileLogger logger;
  for (const Case& c : cases) logger.info("T", "%s", c.message);
  logger.info("tag\x1b[31m", "in the tag");
  const logtest::LogFileContent content = log();
  // Two start-up lines, one for each of the six cases and one for the tag: 9 in all.
  ASSERT_EQ(content.lines.size(), 2u + std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(parseLogLine(content.lines[2 + i]).message, cases[i].written) << cases[i].message;
  }
  EXPECT_EQ(parseLogLine(content.lines.back()).tag, "tag\\x1B[31m");
}

// Each thread writes its own id (the Env's), also when one thread logged before the other.
TEST_F(FileLoggerTest, EachThreadWritesItsOwnThreadId) {
  brume::FileLogger logger;
  logger.info("T", "main");
  std::string otherId;
  std::thread other([&] {
    otherId = std::to_string(platform::env().threadId());
    logger.info("T", "other");
  });
  // The join makes it safe to read otherId below, which the other thread wrote without a lock.
  other.join();
  const logtest::LogFileContent content = log();
  ASSERT_EQ(content.lines.size(), 4u);
  EXPECT_EQ(parseLogLine(content.lines[2]).threadId, std::to_string(platform::env().threadId()));
  EXPECT_EQ(parseLogLine(content.lines[3]).threadId, otherId);
  // Without this the two checks above would also pass if the Env gave both threads one id.
  EXPECT_NE(otherId, std::to_string(platform::env().threadId()));
}

// One row of the table: the marker file put in place, and the level and rotation limit the logger
// must then have.
struct LevelCase {
  const char* name;
  const char* marker;  // in the temporary folder, or null
  int level;
  uint64_t sizeLimit;
};
// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// LevelCase.
void PrintTo(const LevelCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

// The limits are 10, 20 and 50 times 1024 * 1024 for info, debug and trace; either family of
// marker names gives the same result.
const LevelCase kLevelCases[] = {
    {"none", nullptr, brume::kLogInfo, 10485760},
    {"korrin_trace", "Korrin.trace", brume::kLogTrace, 52428800},
    {"korrin_debug", "Korrin.debug", brume::kLogDebug, 20971520},
    {"nim_trace", "nim.trace", brume::kLogTrace, 52428800},
    {"nim_debug", "nim.debug", brume::kLogDebug, 20971520},
};

class LoggerLevelTest : public SandboxTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LoggerLevelTest, MarkerFilesSetLevelAndRotationLimit) {
  const LevelCase& c = GetParam();
  // The marker has to be there before the logger is constructed, as the level is checked straight
  // after.
  if (c.marker != nullptr) sandbox().writeFile(std::string("tmp/") + c.marker, "");
  brume::FileLogger logger;
  EXPECT_EQ(logger.target().level(), c.level);
  EXPECT_EQ(logger.target().sizeLimit(), c.sizeLimit);
  // With the debug marker, for example, trace is off while debug and info are on.
  for (int level : {brume::kLogTrace, brume::kLogDebug, brume::kLogInfo}) {
    EXPECT_EQ(logger.levelEnabled(level), level >= c.level) << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LoggerLevelTest, ::testing::ValuesIn(kLevelCases),
                         testsupport::kRowName);

TEST_F(FileLoggerTest, LogFolderIsOwnerOnly) {
  brume::FileLogger logger;
  // The names are appended with no separator, which relies on tempFolder() ending in a slash. Both
  // levels are checked, not just the innermost folder.
  for (const std::string& folder :
       {sandbox().tempFolder() + "Quillane", sandbox().tempFolder() + "Quillane/Pexa"}) {
    const platform::PathInfo info = platform::env().pathInfo(folder);
    EXPECT_EQ(info.type, platform::PathType::kDirectory);
    EXPECT_EQ(info.mode & 0777, 0700u) << folder;
  }
}

TEST_F(FileLoggerTest, MakesAMissingTemporaryFolder) {
  // Set before the logger is made; the start-up lines can only be found below if the logger
  // created the whole chain of folders.
  sandbox().setEnv("TMPDIR", sandbox().path("tmp/not/yet") + "/");
  brume::FileLogger logger;
  EXPECT_EQ(messagesOf(readLogFile(sandbox().path("tmp/not/yet/Quillane/Pexa/Korrin.log"))),
            (std::vector<std::string>{kBuildVersionLine, kVerbosityLine}));
}

TEST_F(FileLoggerTest, ThreadsOfOneProcessNeverTearLines) {
  brume::FileLogger logger;
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread's number is captured by value because the loop goes on changing t; the logger may
    // be captured by reference since the threads are joined before it is destroyed.
    threads.emplace_back([&logger, t] {
      for (int i = 0; i < kLines; ++i) logger.info("T", "thread %d line %d", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const logtest::LogFileContent content = log();
  // 2 + 4 * 200 = 802 lines, so a lost or split line already shows in the count.
  ASSERT_EQ(content.lines.size(), 2u + kThreads * kLines);
  // Holds the line number due next from each thread. Threads may interleave in any order, but the
  // lines of one thread must come in sequence with no gap or repeat.
  std::vector<int> next(kThreads, 0);
  for (size_t i = 2; i < content.lines.size(); ++i) {
    const logtest::ParsedLine line = parseLogLine(content.lines[i]);
    ASSERT_TRUE(line.valid) << content.lines[i];
    int t = -1;
    int n = -1;
    ASSERT_EQ(std::sscanf(line.message.c_str(), "thread %d line %d", &t, &n), 2);
    // The range is asserted before t is used as an index into next.
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(n, next[t]++);
  }
}

// processLogger() is the file logger unless a test routes it elsewhere.
class RecordingLogger : public Logger {
 public:
  // Lets every level through, so that no message is held back before writeMessage.
  bool levelEnabled(int) const override { return true; }
  // Gets the text with its arguments already filled in and keeps that alone, without level or tag.
  void writeMessage(int, const NativeString&, const NativeString& text) override {
    texts.push_back(text);
  }
  std::vector<NativeString> texts;
};

TEST_F(FileLoggerTest, ProcessLoggerIsTheFileLoggerUnlessOverridden) {
  RecordingLogger recording;
  Logger* before = &processLogger();
  {
    ScopedProcessLoggerOverride use(&recording);
    processLogger().warn("KSM", "to %s", "override");
    EXPECT_EQ(&processLogger(), &recording);
  }
  EXPECT_EQ(recording.texts, (std::vector<NativeString>{u"to override"}));
  // Leaving the block ended the override, which must bring back the very same object and not an
  // equal one.
  EXPECT_EQ(&processLogger(), before);
  EXPECT_NE(dynamic_cast<brume::FileLogger*>(before), nullptr);
}

}  // namespace
