// Following a log file while it is written: appends, lines still being written, rotations
// by the file target (also one caught half-way and two between polls), a replaced file, a
// file that vanishes and comes back, and damage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/file_logger.h"
#include "log/log_follower.h"
#include "log/log_location.h"
#include "log/log_test_env.h"
#include "support/sandbox.h"
#include "support/utf16le_bytes.h"

namespace {

using Lines = std::vector<std::string>;

using testsupport::le;

using testsupport::kLeMark;

class LogFollowerTest : public testsupport::SandboxTest {
 protected:
  const std::string kLog = "logs/Korrin.log";

  std::string path(const std::string& relative) { return sandbox().path(relative); }
  void write(const std::string& relative, const std::string& bytes) {
    sandbox().writeFile(relative, bytes);
  }
  void append(const std::string& relative, const std::string& bytes) {
    write(relative, sandbox().readFile(relative) + bytes);
  }
  // The lines one poll hands over; the poll must succeed.
  Lines poll(brume::LogFollower& follower) {
    Lines lines;
    const brume::LogReadResult result =
        follower.poll([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(result.ok()) << result.message();
    return lines;
  }
};

TEST_F(LogFollowerTest, HandsOverWhatWasAppendedOnce) {
  write(kLog, kLeMark + le("one\r\n"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"one"});
  EXPECT_EQ(poll(follower), Lines{});
  append(kLog, le("two\r\nthree\r\n"));
  EXPECT_EQ(poll(follower), (Lines{"two", "three"}));
  EXPECT_EQ(poll(follower), Lines{});
}

TEST_F(LogFollowerTest, LineStillBeingWrittenWaitsForItsEnd) {
  write(kLog, kLeMark + le("whole\r\nhal"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"whole"});
  append(kLog, le("f"));
  EXPECT_EQ(poll(follower), Lines{});
  append(kLog, le(" done\r\nlast"));
  EXPECT_EQ(poll(follower), Lines{"half done"});
  Lines rest;
  EXPECT_TRUE(follower.finish([&](const std::string& line) { rest.push_back(line); }).ok());
  EXPECT_EQ(rest, Lines{"last"});
}

TEST_F(LogFollowerTest, WaitsForAMissingFileAndReadsItWhenItComes) {
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{});
  EXPECT_FALSE(follower.present());
  write(kLog, kLeMark + le("here\r\n"));
  EXPECT_EQ(poll(follower), Lines{"here"});
  EXPECT_TRUE(follower.present());
}

TEST_F(LogFollowerTest, FileThatVanishesAndComesBackIsReadFromItsStart) {
  write(kLog, kLeMark + le("old\r\nunfinished"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"old"});
  ASSERT_TRUE(platform::env().removeFile(path(kLog)));
  // What was read of the old file ends with it.
  EXPECT_EQ(poll(follower), Lines{"unfinished"});
  EXPECT_FALSE(follower.present());
  write(kLog, kLeMark + le("new\r\n"));
  EXPECT_EQ(poll(follower), Lines{"new"});
}

TEST_F(LogFollowerTest, ReplacedFileIsReadFromItsStart) {
  write(kLog, kLeMark + le("old one\r\nold two\r\n"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), (Lines{"old one", "old two"}));
  write("logs/fresh", kLeMark + le("new\r\n"));
  ASSERT_TRUE(platform::env().rename(path("logs/fresh"), path(kLog)));
  EXPECT_EQ(poll(follower), Lines{"new"});
}

TEST_F(LogFollowerTest, EmptiedWithoutACopyStartsOver) {
  write(kLog, kLeMark + le("a long first line\r\n"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"a long first line"});
  write(kLog, kLeMark + le("b\r\n"));
  EXPECT_EQ(poll(follower), Lines{"b"});
}

// The file target copies a full log to a dated name and empties it; the lines written
// between two polls are in the copy, those after in the emptied log.
TEST_F(LogFollowerTest, FollowsTheFileTargetAcrossItsRotations) {
  logtest::ClockEnv clock(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&clock);
  brume::LogTargetOptions options;
  options.traceSizeLimit = options.debugSizeLimit = options.sizeLimit = 1500;
  options.rotationCheckIntervalMs = 0;
  brume::FileLogger logger(options);
  brume::LogFollower follower(brume::defaultLogFilePath());

  Lines seen;
  int written = 0;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 4; ++i) logger.info("T", "message %d", written++);
    for (const std::string& line : poll(follower)) seen.push_back(line);
    clock.advanceMillis(1000);  // the next copy gets another name
  }
  Lines messages;
  for (const std::string& line : seen) {
    const size_t at = line.rfind(" | message ");
    if (at != std::string::npos) messages.push_back(line.substr(at + 3));
  }
  Lines expected;
  for (int i = 0; i < written; ++i) expected.push_back("message " + std::to_string(i));
  EXPECT_EQ(messages, expected);
  // It did rotate, and the header of each emptied log came through.
  EXPECT_GE(std::count(seen.begin(), seen.end(), std::string(78, '*')), 2);
}

// The copy is made before the log is emptied: a poll in between sees a full log beside
// its copy and goes on with the log; nothing is read twice.
TEST_F(LogFollowerTest, RotationCaughtBeforeTheLogIsEmptied) {
  write(kLog, kLeMark + le("one\r\n"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"one"});
  append(kLog, le("two\r\n"));
  const std::string full = sandbox().readFile(kLog);
  write("logs/Korrin 2026-12-30 08-00-00.log", full);
  EXPECT_EQ(poll(follower), Lines{"two"});
  write(kLog, kLeMark + le("three\r\n"));
  EXPECT_EQ(poll(follower), Lines{"three"});
}

TEST_F(LogFollowerTest, TwoRotationsBetweenPollsAreReadInOrder) {
  write(kLog, kLeMark + le("one\r\n"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"one"});
  write("logs/Korrin 2026-12-30 08-00-00.log", kLeMark + le("one\r\ntwo\r\n"));
  write("logs/Korrin 2026-12-30 08-00-05.log", kLeMark + le("three\r\nfour\r\n"));
  write(kLog, kLeMark + le("five\r\n"));
  EXPECT_EQ(poll(follower), (Lines{"two", "three", "four", "five"}));
}

TEST_F(LogFollowerTest, CopiesPresentAtTheStartCountAsRead) {
  write("logs/Korrin 2026-12-29 08-00-00.log", kLeMark + le("older\r\n"));
  write(kLog, kLeMark + le("now\r\n"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"now"});
  append(kLog, le("later\r\n"));
  EXPECT_EQ(poll(follower), Lines{"later"});
}

TEST_F(LogFollowerTest, DamageIsReportedAfterTheLinesBeforeIt) {
  write(kLog, kLeMark + le("good\r\n"));
  brume::LogFollower follower(path(kLog));
  EXPECT_EQ(poll(follower), Lines{"good"});
  append(kLog, std::string("\x00\xDC", 2) + le("\r\n"));
  Lines lines;
  const brume::LogReadResult result =
      follower.poll([&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(result.status, brume::LogReadStatus::kProblem);
  EXPECT_EQ(result.message(), path(kLog) +
                                  " is damaged: invalid UTF-16 at byte offset 14 (a surrogate "
                                  "without its other half)");
  EXPECT_TRUE(lines.empty());
}

TEST_F(LogFollowerTest, ForeignFileIsReported) {
  write(kLog, "not a log\n");
  brume::LogFollower follower(path(kLog));
  const brume::LogReadResult result = follower.poll([](const std::string&) {});
  EXPECT_EQ(result.status, brume::LogReadStatus::kProblem);
}

}  // namespace
