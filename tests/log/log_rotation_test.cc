/*
 * Checks the naming and the clean-up of rotated log copies. The first tests work on strings alone:
 * a dated name is built from a path and a time, and parsed back from a file name. The others use a
 * real folder in the sandbox, where files are made and listed by path while the code under test
 * gets an open handle to the same folder. They check which copies are deleted and when a marker
 * file counts as a request to keep them.
 */
#include "log/log_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/file_times.h"
#include "support/not_a_file.h"
#include "support/sandbox.h"

namespace {

using testsupport::SandboxTest;

// Months count from 1 here, as in the names: month 6 is written as "2021-6-25".
platform::LocalTime at(int year, int month, int day, int hour, int minute, int second) {
  platform::LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

struct NameCase {
  platform::LocalTime time;
  const char* expected;
};

TEST(RotatedCopyPathTest, DatedNameOnTheTwelveHourClock) {
  // Hour 20 becomes 08, and both 0 and 12 become 12. Time parts are padded to two digits, month
  // and day are not. The first two rows give the same name, so times twelve hours apart can
  // collide.
  const NameCase cases[] = {
      {at(2021, 6, 25, 8, 54, 58), "/t/Q/P/Korrin 2021-6-25 08-54-58.log"},
      {at(2021, 6, 25, 20, 54, 58), "/t/Q/P/Korrin 2021-6-25 08-54-58.log"},
      {at(2021, 10, 1, 0, 5, 7), "/t/Q/P/Korrin 2021-10-1 12-05-07.log"},
      {at(2021, 12, 31, 12, 0, 0), "/t/Q/P/Korrin 2021-12-31 12-00-00.log"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(brume::rotatedCopyPath("/t/Q/P/Korrin.log", c.time), c.expected);
  }
  // The dot in the folder "a.b" is no extension: the date goes at the end of the path.
  EXPECT_EQ(brume::rotatedCopyPath("/t/a.b/log", at(2021, 1, 2, 3, 4, 5)),
            "/t/a.b/log 2021-1-2 03-04-05");
}

TEST(ParseRotatedCopyNameTest, AcceptsOnlyRotatedCopies) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // The date needs a four-digit year and at most two digits for the month, the time exactly two
  // for the hour. Text after the seconds or after ".log" is refused, as is another base name.
  const Case cases[] = {
      {"Korrin 2021-6-25 08-54-58.log", true},
      {"Korrin 2021-10-1 12-05-07.log", true},
      {"Korrin.log", false},
      {"Korrin 2021-6-25 08-54-58.log.lock", false},
      {"Korrin 2021-6-25 8-54-58.log", false},
      {"Korrin 21-6-25 08-54-58.log", false},
      {"Korrin 2021-6-25 08-54-58.txt", false},
      {"Brume 2021-6-25 08-54-58.log", false},
      {"Korrin 2021-6-25 08-54-58 (2).log", false},
      {"Korrin 2021-123-25 08-54-58.log", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(brume::parseRotatedCopyName(c.name, "Korrin.log").has_value(), c.accepted) << c.name;
  }
  // The hour comes back as written, 12, although a copy made at 00:05:07 bears this name: the half
  // of the day cannot be recovered.
  const auto stamp = brume::parseRotatedCopyName("Korrin 2021-10-1 12-05-07.log", "Korrin.log");
  // Stops the test here, since reading an empty optional below would be undefined.
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->year, 2021);
  EXPECT_EQ(stamp->month, 10);
  EXPECT_EQ(stamp->day, 1);
  EXPECT_EQ(stamp->hour, 12);
  EXPECT_EQ(stamp->minute, 5);
  EXPECT_EQ(stamp->second, 7);
}

class CleanUpTest : public SandboxTest {
 protected:
  std::string folder() { return sandbox().path("tmp/logs"); }
  // The log folder, held open as the log target holds it.
  platform::DirectoryHandle& held() {
    // The folder is made and opened at the first call, and later calls in the same test return the
    // same handle.
    if (!held_) {
      sandbox().makeDirectories("tmp/logs");
      EXPECT_TRUE(platform::env().openDirectory(folder(), &held_));
    }
    return *held_;
  }
  void make(const std::string& name) { sandbox().writeFile("tmp/logs/" + name, "x"); }
  std::vector<std::string> names() {
    std::vector<std::string> result;
    platform::env().listDirectory(folder(), &result);
    // Directory order is unspecified, so the names are sorted as text to compare with fixed lists.
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::unique_ptr<platform::DirectoryHandle> held_;
};

// By the date in the name: "2021-10-1" is newer than "2021-6-25", which sorts after it as
// text.
TEST_F(CleanUpTest, KeepsTheNewestThreeByDate) {
  // Five of these names parse as copies, and those of 2021-6-25 and 2020-12-31 have to go. "Korrin
  // 2019-1-1 x.log" bears the oldest date but has no valid time, so it is not counted and stays,
  // like the log itself.
  for (const char* name :
       {"Korrin 2021-6-25 08-54-58.log", "Korrin 2021-10-1 01-00-00.log",
        "Korrin 2021-9-30 11-59-59.log", "Korrin 2020-12-31 11-00-00.log",
        "Korrin 2021-10-12 02-00-00.log", "Korrin.log", "other.log", "Korrin 2019-1-1 x.log"}) {
    make(name);
  }
  brume::cleanUpRotatedCopies(held(), "Korrin.log");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Korrin 2019-1-1 x.log", "Korrin 2021-10-1 01-00-00.log",
                                      "Korrin 2021-10-12 02-00-00.log",
                                      "Korrin 2021-9-30 11-59-59.log", "Korrin.log", "other.log"}));
}

// Within one day a 12-hour time cannot tell 08 in the evening from 11 in the morning; the
// copy written later wins.
TEST_F(CleanUpTest, SameDayGoesByModificationTime) {
  // The 08 copy is written last, so it stands for the evening. The 09 copy is the oldest by
  // modification time and is the one deleted, though 08 is the lowest hour.
  const char* const inOrderWritten[] = {
      "Korrin 2021-6-25 09-00-00.log", "Korrin 2021-6-25 10-00-00.log",
      "Korrin 2021-6-25 11-00-00.log", "Korrin 2021-6-25 08-00-00.log"};
  // Kept in microseconds and divided down to seconds for the call. The times fall in 2020, unlike
  // the dates in the names; just their order matters.
  int64_t micros = 1600000000LL * 1000000;
  for (const char* name : inOrderWritten) {
    make(name);
    // Distinct modification times, one minute apart, through the file system.
    testsupport::setModificationTime(folder() + "/" + name, micros / 1000000);
    micros += 60LL * 1000000;
  }
  brume::cleanUpRotatedCopies(held(), "Korrin.log");
  EXPECT_EQ(names(), (std::vector<std::string>{"Korrin 2021-6-25 08-00-00.log",
                                               "Korrin 2021-6-25 10-00-00.log",
                                               "Korrin 2021-6-25 11-00-00.log"}));
}

TEST_F(CleanUpTest, ThreeOrFewerStay) {
  make("Korrin 2021-6-25 08-54-58.log");
  make("Korrin 2021-6-26 08-54-58.log");
  make("Korrin 2021-6-27 08-54-58.log");
  brume::cleanUpRotatedCopies(held(), "Korrin.log");
  EXPECT_EQ(names().size(), 3u);
}

TEST_F(CleanUpTest, KeepLogsMarkerMustHoldExactlyKeeplogs) {
  struct Case {
    const char* content;
    bool keep;
  };
  // A trailing newline, a missing last letter, other case, no content and extra text each make the
  // marker void.
  const Case cases[] = {
      {"keeplogs", true},  {"keeplogs\n", false}, {"keeplog", false},
      {"KEEPLOGS", false}, {"", false},           {"keeplogsandmore", false},
  };
  for (const Case& c : cases) {
    sandbox().writeFile("tmp/logs/nim.trace", c.content);
    EXPECT_EQ(brume::keepLogsRequested(held()), c.keep) << c.content;
  }
  platform::env().removeFile(folder() + "/nim.trace");
  // With no marker at all the answer is no as well.
  EXPECT_FALSE(brume::keepLogsRequested(held()));
}

// The marker is read in the log folder itself: a link there is not followed, and a FIFO
// answers at once instead of blocking the writer that holds the log's lock.
TEST_F(CleanUpTest, KeepLogsMarkerIsNeverReadThroughALinkOrAFifo) {
  sandbox().writeFile("elsewhere/marker", "keeplogs");
  // Called for its side effect: it makes the folder that the link is put into.
  held();
  sandbox().makeSymlink(sandbox().path("elsewhere/marker"), "tmp/logs/nim.trace");
  // The link's target holds exactly the accepted text, so a false here shows that it was not read.
  EXPECT_FALSE(brume::keepLogsRequested(held()));
  // The link must be gone before the FIFO can take its name.
  ASSERT_TRUE(platform::env().removeFile(folder() + "/nim.trace"));
  testsupport::putInPlace(folder() + "/nim.trace", testsupport::NotAFile::kFifo);
  // Nothing writes to the FIFO, so an ordinary blocking open for reading would hang the test here.
  EXPECT_FALSE(brume::keepLogsRequested(held()));
}

}  // namespace
