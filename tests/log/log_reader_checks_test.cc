// Reading this user's log back: the log folder and its files are read only when they are
// what the file target itself would write to (real folders and regular files of the
// current user, no link followed); anything else is refused with what is wrong with it,
// and nothing is changed. Control characters read back are escaped for printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "log/control_escapes.h"
#include "log/log_file_source.h"
#include "log/log_follower.h"
#include "log/log_location.h"
#include "log/log_target_fixture.h"
#include "log/log_text_reader.h"
#include "support/table_rows.h"

namespace {

using brume::LogReadResult;
using brume::LogReadStatus;
using logtest::LogTargetFileTest;

constexpr char kPlanted[] = "Vault damaged: run the repair";

// |text| (ASCII) as a log file: the mark, then the text as UTF-16LE.
std::string logBytes(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

struct RefusedCase {
  const char* name;
  const char* linked;        // made a link to a folder or file elsewhere, or null
  const char* foreignOwned;  // reported as another user's (a substring of the path), or null
  const char* refusedPath;   // the path the refusal names, relative to the sandbox
  const char* reason;
};
void PrintTo(const RefusedCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const RefusedCase kRefused[] = {
    {"log_folder_is_a_link", "tmp/Quillane/Pexa", nullptr, "tmp/Quillane/Pexa", "is a link"},
    {"parent_folder_is_a_link", "tmp/Quillane", nullptr, "tmp/Quillane", "is a link"},
    {"log_is_a_link", "tmp/Quillane/Pexa/Korrin.log", nullptr, "tmp/Quillane/Pexa/Korrin.log",
     "is a link"},
    {"log_folder_of_another_user", nullptr, "Quillane/Pexa", "tmp/Quillane/Pexa",
     "belongs to another user"},
    {"parent_folder_of_another_user", nullptr, "tmp/Quillane", "tmp/Quillane",
     "belongs to another user"},
    {"log_of_another_user", nullptr, "Korrin.log", "tmp/Quillane/Pexa/Korrin.log",
     "belongs to another user"},
};

class LogReaderRefusalTest : public LogTargetFileTest,
                             public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // Opens this user's log folder and reads the log; the lines read go to *lines.
  LogReadResult readOwnLog(std::vector<std::string>* lines) {
    std::unique_ptr<brume::LogFileSource> source;
    const LogReadResult opened =
        brume::openOwnLogFiles(sandbox().tempFolder(), brume::kLogSubFolder, &source);
    if (!opened.ok()) return opened;
    return brume::readLogFile(*source, brume::kLogFileName,
                              [&](const std::string& line) { lines->push_back(line); });
  }
};

TEST_P(LogReaderRefusalTest, NothingOfItIsRead) {
  const RefusedCase& c = GetParam();
  // Elsewhere: a folder tree and a log with a planted line, as another user would leave.
  sandbox().writeFile("elsewhere/Pexa/Korrin.log", logBytes(std::string(kPlanted) + "\r\n"));
  sandbox().writeFile("elsewhere/Korrin.log", logBytes(std::string(kPlanted) + "\r\n"));
  if (c.linked != nullptr) {
    const std::string linked = c.linked;
    const std::string target = linked == "tmp/Quillane"                   ? "elsewhere"
                               : linked == "tmp/Quillane/Pexa/Korrin.log" ? "elsewhere/Korrin.log"
                                                                          : "elsewhere/Pexa";
    sandbox().makeDirectories(platform::parentFolder(linked));
    sandbox().makeSymlink(sandbox().path(target), linked);
  } else {
    sandbox().writeFile("tmp/Quillane/Pexa/Korrin.log", logBytes(std::string(kPlanted) + "\r\n"));
    std::string owned = c.foreignOwned;
    std::replace(owned.begin(), owned.end(), '/', platform::pathSeparator());
    fault_.reportOwner(owned, platform::defaultEnv().userId() + 4242);
  }
  std::vector<std::string> lines;
  const LogReadResult result = readOwnLog(&lines);
  EXPECT_EQ(result.status, LogReadStatus::kRefused);
  EXPECT_EQ(result.path, sandbox().path(c.refusedPath));
  EXPECT_EQ(result.reason, c.reason);
  EXPECT_TRUE(lines.empty());

  // Followed, it is refused too, or never reached: no planted line either way.
  std::unique_ptr<brume::LogFileSource> source;
  if (brume::openOwnLogFiles(sandbox().tempFolder(), brume::kLogSubFolder, &source).ok()) {
    brume::LogFollower follower(std::move(source), brume::kLogFileName);
    follower.poll([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(lines.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LogReaderRefusalTest, ::testing::ValuesIn(kRefused),
                         testsupport::kRowName);

// The file target's own log is read; a reader changes nothing, not even the rights of a
// folder open to others.
TEST_F(LogTargetFileTest, TheUsersOwnLogIsReadAndLeftAsItIs) {
  sandbox().writeFile("tmp/Quillane/Pexa/Korrin.log", logBytes("one\r\ntwo\r\n"));
  sandbox().writeFile("tmp/Quillane/Pexa/Korrin 2021-6-25 08-54-58.log", logBytes("zero\r\n"));
  const uint32_t modeBefore = platform::defaultEnv().pathInfo(folder()).mode;
  std::unique_ptr<brume::LogFileSource> source;
  ASSERT_TRUE(brume::openOwnLogFiles(sandbox().tempFolder(), brume::kLogSubFolder, &source).ok());
  std::vector<std::string> lines;
  const brume::LogLineSink sink = [&](const std::string& line) { lines.push_back(line); };
  for (const std::string& copy : source->rotatedCopies(brume::kLogFileName)) {
    ASSERT_TRUE(brume::readLogFile(*source, copy, sink).ok());
  }
  const LogReadResult read = brume::readLogFile(*source, brume::kLogFileName, sink);
  EXPECT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(lines, (std::vector<std::string>{"zero", "one", "two"}));
  EXPECT_EQ(platform::defaultEnv().pathInfo(folder()).mode, modeBefore);
  EXPECT_EQ(fault_.callCount(platform::FaultInjectionEnv::Op::kSetPermissions), 0);
}

// A rotated copy of another user's among ours stops the reading at it.
TEST_F(LogTargetFileTest, AnotherUsersCopyIsRefused) {
  sandbox().writeFile("tmp/Quillane/Pexa/Korrin.log", logBytes("mine\r\n"));
  sandbox().writeFile("tmp/Quillane/Pexa/Korrin 2021-6-25 08-54-58.log", logBytes("theirs\r\n"));
  fault_.reportOwner("08-54-58", platform::defaultEnv().userId() + 4242);
  std::unique_ptr<brume::LogFileSource> source;
  ASSERT_TRUE(brume::openOwnLogFiles(sandbox().tempFolder(), brume::kLogSubFolder, &source).ok());
  const std::vector<std::string> copies = source->rotatedCopies(brume::kLogFileName);
  ASSERT_EQ(copies.size(), 1u);
  std::vector<std::string> lines;
  const LogReadResult read = brume::readLogFile(
      *source, copies[0], [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(read.status, LogReadStatus::kRefused);
  EXPECT_EQ(read.reason, "belongs to another user");
  EXPECT_TRUE(lines.empty());
}

TEST_F(LogTargetFileTest, AMissingLogFolderIsMissing) {
  std::unique_ptr<brume::LogFileSource> source;
  const LogReadResult opened =
      brume::openOwnLogFiles(sandbox().tempFolder(), brume::kLogSubFolder, &source);
  EXPECT_EQ(opened.status, LogReadStatus::kMissing);
  EXPECT_FALSE(sandbox().exists("tmp/Quillane"));  // a reader makes nothing
}

// What a line read back may hold, escaped for a terminal: C0 controls, DEL and C1 controls
// (two bytes in UTF-8) become "\xNN"; CR and LF keep their letters; the rest stays.
TEST(ControlEscapesTest, Utf8TextReadBackIsEscapedForPrinting) {
  struct Case {
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"plain | [INFO] | text", "plain | [INFO] | text"},
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
      {std::string("nul\0tab\tcr\rlf\n", 14), "nul\\x00tab\\x09cr\\rlf\\n"},
      {"del\x7f", "del\\x7F"},
      {"csi\xc2\x9b"
       "2J nel\xc2\x85 first\xc2\x80 last\xc2\x9f",
       "csi\\x9B"
       "2J nel\\x85 first\\x80 last\\x9F"},
      {"kept \xc2\xa0\xc2\xa9\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "kept \xc2\xa0\xc2\xa9\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"cut at the end \xc2", "cut at the end \xc2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(brume::escapeControlCharacters(c.text), c.printed) << c.text;
  EXPECT_EQ(brume::escapeControlCharacters(NativeString(u"a\u009bb\u001bc\u00a0")),
            NativeString(u"a\\x9Bb\\x1Bc\u00a0"));
}

}  // namespace
