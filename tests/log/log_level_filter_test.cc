// Choosing the lines of a log file by level, as prefs-host log --level does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "log/log_level_filter.h"
#include "log/log_level_names.h"

namespace {

using Lines = std::vector<std::string>;

// The filter has to recognise this exact line as a header rule: in MessageLineEndsAnUnclosedHeader
// a rule it missed would be kept as a continuation of the WARN message before it.
const std::string kRule(78, '*');

// Only the level and the message vary. The level sits in brackets in the second field, which is
// where logLineLevelName looks for it.
std::string line(const std::string& level, const std::string& message) {
  return "12/30/26 04:18:06:120 | [" + level + "] | 42 | NIM | KSM | KSM |  |  | 7 | " + message;
}

TEST(LogLineLevelNameTest, FindsTheNameInTheSecondField) {
  struct Case {
    std::string line;
    std::string name;
  };
  // The TRACE row carries a second bracketed name in its message, so a search of the whole line is
  // not enough. The "[INFO]x" row shows that the bracket must end the field.
  const Case cases[] = {
      {line("WARN", "m"), "WARN"},
      {line("TRACE", "a | [ERROR] | b"), "TRACE"},
      {line("ALL", "odd level"), "ALL"},
      {line("NONE", "m"), "NONE"},
      {"12/30/26 04:18:06:120 | [INFO]", "INFO"},  // cut after the level
      {line("warn", "m"), ""},                     // names are upper case
      {line("LOUD", "m"), ""},
      {"12/30/26 04:18:06:120 | [INFO]x | 42", ""},
      {"12/30/26 04:18:06:120 | INFO | 42", ""},
      {"Pexa Version: 1.2.3.4", ""},
      {"<value>[WARN]</value>", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(brume::logLineLevelName(c.line), c.name) << c.line;
}

TEST(LogLevelNumberTest, InvertsTheNamesOfTheTable) {
  // Round trip from number to name and back. ALL has no number here although logLineLevelName
  // finds it, so the filter meets a named level it cannot compare.
  for (int level : {10, 20, 30, 40, 50, 60, 70}) {
    EXPECT_EQ(brume::logLevelNumber(brume::utf16ToUtf8(brume::logLevelName(level))), level);
  }
  for (const char* other : {"ALL", "Warn", "", "WARNING"}) {
    EXPECT_FALSE(brume::logLevelNumber(other).has_value()) << other;
  }
}

// One filter sees the lines in file order, because whether a continuation or header line is kept
// depends on the lines before it. Each call starts with a fresh filter.
Lines kept(int lowestLevel, const Lines& lines) {
  brume::LogLevelFilter filter(lowestLevel);
  Lines result;
  for (const std::string& l : lines) {
    if (filter.keep(l)) result.push_back(l);
  }
  return result;
}

// A log after a rotation: the header, messages of several levels, one message that held
// line breaks, one of a level outside the table.
const Lines& sampleLog() {
  // The tests pick expected lines by index: 0 to 3 are the header, 6 continues the WARN at 5, and
  // 8 continues the DEBUG at 7. A line inserted here shifts them.
  static const Lines lines = {
      kRule,
      "OS Name: Testix 7",
      "Bit: 64",
      kRule,
      line("INFO", "started"),
      line("WARN", "first line of a warning"),
      "  second line of the warning",
      line("DEBUG", "detail"),
      "  more detail",
      line("ALL", "level 35"),
      line("ERROR", "failed"),
      line("FATAL", "gone"),
  };
  return lines;
}

TEST(LogLevelFilterTest, KeepsMessagesAtOrAboveTheLevelWithTheirContinuations) {
  const Lines& log = sampleLog();
  EXPECT_EQ(kept(40, log), (Lines{log[5], log[6], log[9], log[10], log[11]}));
  EXPECT_EQ(kept(20, log),
            (Lines{log[4], log[5], log[6], log[7], log[8], log[9], log[10], log[11]}));
  // The ERROR line drops out at 60, but the ALL line at index 9 stays: a level without a number is
  // kept rather than hidden.
  EXPECT_EQ(kept(60, log), (Lines{log[9], log[11]}));
}

TEST(LogLevelFilterTest, TraceKeepsEveryLineTheHeaderIncluded) {
  EXPECT_EQ(kept(10, sampleLog()), sampleLog());
  EXPECT_EQ(kept(0, sampleLog()), sampleLog());
}

TEST(LogLevelFilterTest, LinesBeforeTheFirstMessageAreLeftOut) {
  EXPECT_EQ(kept(30, {"stray text", line("INFO", "m")}), (Lines{line("INFO", "m")}));
}

// A header whose closing rule was lost ends at the next message line.
TEST(LogLevelFilterTest, MessageLineEndsAnUnclosedHeader) {
  // The WARN line ends the first header, so "continued" belongs to it and is kept. The next rule
  // opens a new header, which is dropped although the message before it was kept.
  EXPECT_EQ(kept(30, {kRule, "OS Name: x", line("WARN", "m"), "continued", kRule, "Bit: 64", kRule,
                      line("INFO", "n")}),
            (Lines{line("WARN", "m"), "continued", line("INFO", "n")}));
}

}  // namespace
