// The log file target: rotation, the header, clean-up, foreign files, links, ownership,
// the lock and failures of the file system, observed in the files they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "brumeutils/log_levels.h"
#include "log/file_logger.h"
#include "log/log_file_reader.h"
#include "log/log_rotation.h"
#include "log/log_target_default.h"
#include "log/log_target_fixture.h"
#include "log/log_test_env.h"
#include "platform/directory_handle.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"
#include "support/table_rows.h"

namespace {

using logtest::kRule;
using logtest::logFolderOf;
using logtest::logPathOf;
using logtest::LogTargetFileTest;
using logtest::messagesOf;
using logtest::readLogFile;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;
using testsupport::SandboxTest;

TEST_F(LogTargetFileTest, RotatesBySizeWithHeaderAfterwards) {
  sandbox().writeFile("sysroot/opt/Varnell/Varnell Quillane/Pexa/Quillane.version", "1.2.3.4\n");
  sandbox().writeFile("sysroot/etc/os-release", "NAME=Testix\nPRETTY_NAME=\"Testix 7\"\n");
  sandbox().setEnv("LANG", "de_DE.UTF-8");
  platform::OsFacts system;  // a kernel "6.1.18-amd64" on x86_64
  system.majorVersion = 6;
  system.minorVersion = 1;
  system.buildNumber = 18;
  system.bitness = 64;
  system.architecture = 1;
  fault_.setOsFacts(system);
  brume::FileLogger logger(smallLimits(1024));
  int written = 0;
  while (rotatedCopies().empty() && written < 100) logger.info("T", "line %d", written++);
  ASSERT_EQ(rotatedCopies().size(), 1u);
  // The copy holds everything up to the line that found the log full.
  const logtest::LogFileContent copy =
      readLogFile(platform::joinPath(folder(), rotatedCopies()[0]));
  EXPECT_EQ(copy.firstTwoBytes, "\xFF\xFE");
  std::vector<std::string> copied = messagesOf(copy);
  ASSERT_EQ(copied.size(), static_cast<size_t>(written + 1));
  EXPECT_EQ(copied.back(), "line " + std::to_string(written - 2));
  // The log starts again: mark, header, the line that rotated it.
  const logtest::LogFileContent log = readLogFile(logPath());
  EXPECT_EQ(log.firstTwoBytes, "\xFF\xFE");
  ASSERT_EQ(log.lines.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(log.lines.begin(), log.lines.begin() + 8),
            (std::vector<std::string>{kRule, "Pexa Version: 1.2.3.4", "OS Name: Testix 7",
                                      "OS Version: 6.1.0", "OS Locale: de_DE", "Bit: 64",
                                      "OS Build Version: 18", kRule}));
  EXPECT_EQ(messagesOf(log), (std::vector<std::string>{"line " + std::to_string(written - 1)}));
  // The header comes once per rotation.
  logger.info("T", "after");
  EXPECT_EQ(readLogFile(logPath()).lines.size(), 10u);
}

TEST_F(LogTargetFileTest, HeaderLeavesOutAnUnreadableProductVersion) {
  brume::FileLogger logger(smallLimits(600));
  for (int i = 0; i < 20 && rotatedCopies().empty(); ++i) logger.info("T", "line %d", i);
  const logtest::LogFileContent log = readLogFile(logPath());
  ASSERT_GE(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], kRule);
  EXPECT_EQ(log.lines[1].rfind("OS Name: ", 0), 0u);
}

TEST_F(LogTargetFileTest, ChecksTheSizeAtMostEveryInterval) {
  brume::FileLogger logger(smallLimits(600, 900));
  for (int i = 0; i < 20; ++i) logger.info("T", "line %d", i);
  EXPECT_TRUE(rotatedCopies().empty());
  clock_.advanceMillis(899);
  logger.info("T", "still early");
  EXPECT_TRUE(rotatedCopies().empty());
  clock_.advanceMillis(1);
  logger.info("T", "now");
  EXPECT_EQ(rotatedCopies().size(), 1u);
  EXPECT_EQ(messages(), (std::vector<std::string>{"now"}));
}

TEST_F(LogTargetFileTest, FailedCopyLeavesTheLogAsItIs) {
  brume::FileLogger logger(smallLimits(600));
  fault_.failAlways(Op::kCopyFile, ErrorKind::kNoSpace);
  for (int i = 0; i < 10; ++i) logger.info("T", "line %d", i);
  EXPECT_TRUE(rotatedCopies().empty());
  EXPECT_EQ(messages().size(), 12u);
}

TEST_F(LogTargetFileTest, LinkAtTheCopyNameIsReplacedNotFollowed) {
  sandbox().writeFile("elsewhere/victim.txt", "keep me");
  sandbox().makeDirectories("tmp/Quillane/Pexa");
  const std::string copy = copyNameNow();
  sandbox().makeSymlink(sandbox().path("elsewhere/victim.txt"),
                        copy.substr(sandbox().root().size() + 1));
  brume::FileLogger logger(smallLimits(600));
  for (int i = 0; i < 20 && messages().size() > 1; ++i) logger.info("T", "line %d", i);
  EXPECT_EQ(sandbox().readFile("elsewhere/victim.txt"), "keep me");
  EXPECT_EQ(platform::defaultEnv().pathInfo(copy).type, platform::PathType::kFile);
  EXPECT_EQ(messagesOf(readLogFile(copy)).front(), "Build Version - 10.0.0.254");
}

TEST_F(LogTargetFileTest, TakenCopyNameIsNeverOverwritten) {
  sandbox().makeDirectories("tmp/Quillane/Pexa");
  const std::string taken = copyNameNow().substr(sandbox().root().size() + 1);
  sandbox().writeFile(taken, "twelve hours ago");
  brume::FileLogger logger(smallLimits(600));
  for (int i = 0; i < 10; ++i) logger.info("T", "line %d", i);
  EXPECT_EQ(sandbox().readFile(taken), "twelve hours ago");
  EXPECT_EQ(messages().size(), 12u);
  clock_.advanceMillis(1000);
  logger.info("T", "next second");
  EXPECT_EQ(rotatedCopies().size(), 2u);
  EXPECT_EQ(messages(), std::vector<std::string>{"next second"});
}

TEST_F(LogTargetFileTest, CleanUpKeepsTheLastThreeCopies) {
  for (const char* old : {"Korrin 2020-1-1 01-00-00.log", "Korrin 2020-2-1 01-00-00.log",
                          "Korrin 2020-10-1 01-00-00.log", "Korrin 2020-11-1 01-00-00.log"}) {
    sandbox().writeFile(std::string("tmp/Quillane/Pexa/") + old, "\xFF\xFE");
  }
  brume::FileLogger logger(smallLimits(600));
  for (int i = 0; i < 20 && !sandbox().exists(copyNameNow().substr(sandbox().root().size() + 1));
       ++i) {
    logger.info("T", "line %d", i);
  }
  std::vector<std::string> expected = {"Korrin 2020-10-1 01-00-00.log",
                                       "Korrin 2020-11-1 01-00-00.log"};
  expected.push_back(copyNameNow().substr(folder().size() + 1));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rotatedCopies(), expected);
}

TEST_F(LogTargetFileTest, KeepLogsMarkerKeepsEveryCopy) {
  for (const char* old : {"Korrin 2020-1-1 01-00-00.log", "Korrin 2020-2-1 01-00-00.log",
                          "Korrin 2020-10-1 01-00-00.log", "Korrin 2020-11-1 01-00-00.log"}) {
    sandbox().writeFile(std::string("tmp/Quillane/Pexa/") + old, "\xFF\xFE");
  }
  sandbox().writeFile("tmp/Quillane/Pexa/nim.trace", "keeplogs");
  brume::FileLogger logger(smallLimits(600));
  for (int i = 0; i < 20 && !sandbox().exists(copyNameNow().substr(sandbox().root().size() + 1));
       ++i) {
    logger.info("T", "line %d", i);
  }
  EXPECT_EQ(rotatedCopies().size(), 5u);
}

struct ExistingFileCase {
  const char* name;
  std::string bytes;
  bool keptInPlace;  // our file: lines are appended to it
};
void PrintTo(const ExistingFileCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const ExistingFileCase kExistingFiles[] = {
    {"ours_little_endian", std::string("\xFF\xFE", 2) + std::string("o\0l\0d\0\r\0\n\0", 10), true},
    {"ours_big_endian", std::string("\xFE\xFF", 2), true},
    {"empty", "", true},
    {"foreign_text", "plain text\n", false},
    {"foreign_one_byte", "x", false},
    {"foreign_utf8_mark", "\xEF\xBB\xBFtext", false},
};

class ExistingLogFileTest : public LogTargetFileTest,
                            public ::testing::WithParamInterface<ExistingFileCase> {};

TEST_P(ExistingLogFileTest, ForeignFilesAreMovedAside) {
  const ExistingFileCase& c = GetParam();
  sandbox().writeFile("tmp/Quillane/Pexa/Korrin.log", c.bytes);
  { brume::FileLogger logger; }
  std::string bytes;
  ASSERT_TRUE(platform::defaultEnv().readFile(logPath(), &bytes));
  if (c.keptInPlace) {
    const std::string kept = c.bytes.empty() ? std::string("\xFF\xFE", 2) : c.bytes;
    EXPECT_EQ(bytes.substr(0, kept.size()), kept);
    EXPECT_TRUE(rotatedCopies().empty());
  } else {
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(messages().size(), 2u);
    ASSERT_EQ(rotatedCopies().size(), 1u);
    EXPECT_EQ(platform::joinPath(folder(), rotatedCopies()[0]), copyNameNow());
    EXPECT_EQ(sandbox().readFile("tmp/Quillane/Pexa/" + rotatedCopies()[0]), c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ExistingLogFileTest, ::testing::ValuesIn(kExistingFiles),
                         testsupport::kRowName);

TEST_F(LogTargetFileTest, ForeignFileIsReplacedWhenItsDatedNameIsTaken) {
  sandbox().writeFile("tmp/Quillane/Pexa/Korrin.log", "foreign");
  const std::string taken = copyNameNow();
  sandbox().writeFile(taken.substr(sandbox().root().size() + 1), "earlier copy");
  { brume::FileLogger logger; }
  EXPECT_EQ(sandbox().readFile(taken.substr(sandbox().root().size() + 1)), "earlier copy");
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(readLogFile(logPath()).firstTwoBytes, "\xFF\xFE");
}

TEST_F(LogTargetFileTest, LinkAtTheLogPathIsDeletedNotFollowed) {
  sandbox().writeFile("elsewhere/victim.txt", "keep me");
  sandbox().makeDirectories("tmp/Quillane/Pexa");
  sandbox().makeSymlink(sandbox().path("elsewhere/victim.txt"), "tmp/Quillane/Pexa/Korrin.log");
  { brume::FileLogger logger; }
  EXPECT_EQ(sandbox().readFile("elsewhere/victim.txt"), "keep me");
  EXPECT_EQ(platform::defaultEnv().pathInfo(logPath()).type, platform::PathType::kFile);
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_TRUE(rotatedCopies().empty());
}

struct UnsafeFolderCase {
  const char* name;
  const char* linkedFolder;  // made a link to elsewhere/, or null
  const char* foreignOwned;  // reported as another user's, or null
};
void PrintTo(const UnsafeFolderCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const UnsafeFolderCase kUnsafeFolders[] = {
    {"log_folder_is_a_link", "tmp/Quillane/Pexa", nullptr},
    {"parent_folder_is_a_link", "tmp/Quillane", nullptr},
    {"log_folder_of_another_user", nullptr, "Quillane/Pexa"},
    {"parent_folder_of_another_user", nullptr, "tmp/Quillane"},
    {"log_file_of_another_user", nullptr, "Korrin.log"},
};

class UnsafeFolderTest : public LogTargetFileTest,
                         public ::testing::WithParamInterface<UnsafeFolderCase> {};

TEST_P(UnsafeFolderTest, WritesNothing) {
  const UnsafeFolderCase& c = GetParam();
  sandbox().makeDirectories("elsewhere/Pexa");
  if (c.linkedFolder != nullptr) {
    if (std::string(c.linkedFolder) == "tmp/Quillane/Pexa")
      sandbox().makeDirectories("tmp/Quillane");
    sandbox().makeSymlink(sandbox().path("elsewhere"), c.linkedFolder);
  }
  if (c.foreignOwned != nullptr) {
    sandbox().writeFile("tmp/Quillane/Pexa/Korrin.log", "\xFF\xFE");
    // The rule's substring in the platform's form of a path.
    std::string owned = c.foreignOwned;
    std::replace(owned.begin(), owned.end(), '/', platform::pathSeparator());
    fault_.reportOwner(owned, platform::defaultEnv().userId() + 4242);
  }
  brume::FileLogger logger;
  logger.error("T", "must not land");
  EXPECT_FALSE(logger.target().lastOpenSucceeded());
  std::vector<std::string> names;
  platform::defaultEnv().listDirectory(sandbox().path("elsewhere"), &names);
  EXPECT_EQ(names, std::vector<std::string>{"Pexa"});
  platform::defaultEnv().listDirectory(sandbox().path("elsewhere/Pexa"), &names);
  EXPECT_TRUE(names.empty());
  std::string bytes;
  if (platform::defaultEnv().readFile(logPath(), &bytes)) {
    EXPECT_EQ(bytes, "\xFF\xFE");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, UnsafeFolderTest, ::testing::ValuesIn(kUnsafeFolders),
                         testsupport::kRowName);

TEST_F(LogTargetFileTest, LockTimeoutStopsWritingForGood) {
  brume::FileLogger logger;
  fault_.failOnce(Op::kLockFile, ErrorKind::kTimedOut);
  logger.error("T", "dropped");
  logger.error("T", "also dropped");
  EXPECT_FALSE(logger.target().mutexUsable());
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(fault_.callCount(Op::kLockFile), 3);
}

// How long a holder of the log's lock waits for it: on Windows the lock is a named mutex of
// the session, which the loggers of other programs running at the same time share.
constexpr int kOtherWritersMs = 2000;

TEST_F(LogTargetFileTest, LockHeldElsewhereStopsWriting) {
  brume::LogTargetOptions options;
  options.lockTimeoutMs = 50;
  brume::FileLogger logger(options);
  {
    // Held as another process's logger holds it, through its held log folder, and on a
    // thread of its own (on Windows a lock is its thread's own).
    std::promise<bool> taken;
    std::promise<void> release;
    std::thread holder([&] {
      std::unique_ptr<platform::DirectoryHandle> logFolder;
      std::unique_ptr<platform::FileLock> held;
      taken.set_value(
          platform::defaultEnv().openDirectory(folder(), &logFolder).isOk() &&
          logFolder
              ->lockFile("Korrin.log.lock", kOtherWritersMs, platform::Access::kOwnerOnly, &held)
              .isOk());
      release.get_future().wait();
    });
    const bool held = taken.get_future().get();
    if (held) logger.error("T", "dropped");
    release.set_value();
    holder.join();
    ASSERT_TRUE(held);
  }
  logger.error("T", "dropped after the release too");
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(logger.target().lockPath(), logPath() + ".lock");
}

// The lock file is kept open between lines. Deleted (a cleaner of old temporary files) and
// made anew by another process, which locks the new file: from the next rotation check on,
// lines wait for that lock instead of taking the old file's.
TEST_F(LogTargetFileTest, ALockFileMadeAnewIsTheOneTaken) {
  brume::LogTargetOptions options = smallLimits(1 << 20, 1000);
  options.lockTimeoutMs = 50;
  brume::FileLogger logger(options);
  const std::string lockPath = logger.target().lockPath();
  ASSERT_TRUE(platform::defaultEnv().removeFile(lockPath));
  std::unique_ptr<platform::FileLock> held;
  ASSERT_TRUE(platform::defaultEnv().lockFile(lockPath, 0, &held));
  clock_.advanceMillis(1000);
  logger.error("T", "waits for the other process");
  EXPECT_FALSE(logger.target().mutexUsable());
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(LogTargetFileTest, UnwritableFileLosesLinesUntilItCanBeWritten) {
  fault_.failAlways(Op::kOpenWritable, ErrorKind::kAccessDenied, "Korrin.log");
  brume::FileLogger logger;  // its first lines are lost too
  logger.error("T", "lost");
  EXPECT_FALSE(logger.target().lastOpenSucceeded());
  fault_.clear();
  logger.error("T", "written");
  fault_.failOnce(Op::kAppend, ErrorKind::kNoSpace);
  logger.error("T", "lost too");  // on the log kept open
  EXPECT_FALSE(logger.target().lastOpenSucceeded());
  logger.error("T", "written again");
  EXPECT_TRUE(logger.target().lastOpenSucceeded());
  EXPECT_EQ(messages(), (std::vector<std::string>{"written", "written again"}));
}

TEST_F(LogTargetFileTest, LogFolderThatCannotBeMadeWritesNothing) {
  fault_.failAlways(Op::kCreateDirectory, ErrorKind::kAccessDenied, "Pexa");
  brume::FileLogger logger;
  logger.error("T", "lost");
  EXPECT_FALSE(platform::defaultEnv().exists(logPath()));
}

TEST_F(LogTargetFileTest, TargetCutsLongMessagesAndNamesOddLevels) {
  brume::LogTargetDefault target;
  brume::LogMessage message;
  message.level = 99;
  message.processId = u"1";
  message.component = u"NIM";
  message.module = u"KSM";
  message.tag = u"T";
  message.text = NativeString(5000, u'z');
  target.write(message);
  message.level = brume::kLogDebug;
  target.write(message);  // below the level
  const logtest::LogFileContent log = readLogFile(logPath());
  ASSERT_EQ(log.lines.size(), 1u);
  const logtest::ParsedLine line = logtest::parseLogLine(log.lines[0]);
  EXPECT_EQ(line.level, "ALL");
  EXPECT_EQ(line.message, std::string(4095, 'z'));
}

// A log folder removed under a running logger (a temporary-folder clean-up, say): its
// lines are lost, nothing is made in its place, and writing resumes once the folder is
// back. The lock file goes with the folder, which must not count as a lock refused.
TEST_F(LogTargetFileTest, VanishedLogFolderLosesLinesUntilItIsBack) {
  brume::FileLogger logger;
  std::error_code ignored;
  std::filesystem::remove_all(sandbox().path("tmp/Quillane"), ignored);
  logger.error("T", "lost");
  EXPECT_FALSE(logger.target().lastOpenSucceeded());
  EXPECT_TRUE(logger.target().mutexUsable());
  EXPECT_FALSE(sandbox().exists("tmp/Quillane"));

  // The folder vanishes between the check and the lock.
  sandbox().makeDirectories("tmp/Quillane/Pexa");
  fault_.failOnce(Op::kLockFile, ErrorKind::kNotFound);
  logger.error("T", "lost too");
  EXPECT_FALSE(logger.target().lastOpenSucceeded());
  EXPECT_TRUE(logger.target().mutexUsable());

  logger.error("T", "written");
  EXPECT_TRUE(logger.target().lastOpenSucceeded());
  const logtest::LogFileContent log = readLogFile(logPath());
  EXPECT_EQ(log.firstTwoBytes, "\xFF\xFE");
  EXPECT_EQ(messagesOf(log), std::vector<std::string>{"written"});
}

// Another writer puts a log of its own in place by renaming it over the name: the kept
// log has no name left, which the look through the kept file tells at the very next line.
TEST_F(LogTargetFileTest, LogReplacedByARenameIsLeftAtTheNextLine) {
  brume::FileLogger logger;
  sandbox().writeFile(relative(folder() + "/fresh"), "\xFF\xFE");
  ASSERT_TRUE(platform::defaultEnv().rename(folder() + "/fresh", logPath()));
  logger.info("T", "into the new log");
  const logtest::LogFileContent log = readLogFile(logPath());
  EXPECT_EQ(log.firstTwoBytes, "\xFF\xFE");
  EXPECT_EQ(messagesOf(log), std::vector<std::string>{"into the new log"});
}

// A tool that rotates by renaming the log away, after which another writer makes a new
// log at the name: the kept file still has a name, so the name is asked, with the next
// rotation check. From then on lines go to the new log, after its own lines; no line is
// lost or written twice.
TEST_F(LogTargetFileTest, LogRenamedAwayIsLeftAtTheNextRotationCheck) {
  brume::FileLogger logger;  // the clock stands still: no check is due before it moves
  const std::string renamed = folder() + "/Korrin.log.1";
  ASSERT_TRUE(platform::defaultEnv().rename(logPath(), renamed));
  { brume::FileLogger other; }
  logger.info("T", "before the check");
  clock_.advanceMillis(900);
  logger.info("T", "after the check");
  const std::vector<std::string> startup = {"Build Version - 10.0.0.254",
                                            "Logging Level verbosity Set  to 4"};
  std::vector<std::string> log = messages();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 2), startup);
  EXPECT_EQ(log.back(), "after the check");
  std::vector<std::string> old = messagesOf(readLogFile(renamed));
  ASSERT_GE(old.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(old.begin(), old.begin() + 2), startup);
  // The line before the check is in one of the two, once.
  old.insert(old.end(), log.begin() + 2, log.end() - 1);
  EXPECT_EQ(std::vector<std::string>(old.begin() + 2, old.end()),
            std::vector<std::string>{"before the check"});
}

TEST_F(LogTargetFileTest, DeletedLogIsMadeAgain) {
  brume::FileLogger logger;
  ASSERT_TRUE(platform::defaultEnv().removeFile(logPath()));
  logger.info("T", "again");
  const logtest::LogFileContent log = readLogFile(logPath());
  EXPECT_EQ(log.firstTwoBytes, "\xFF\xFE");
  EXPECT_EQ(messagesOf(log), std::vector<std::string>{"again"});
}

}  // namespace
