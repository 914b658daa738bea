// Another user who can rename entries of a shared temporary folder swaps the log, its
// folder or the folder above for a link between the logger's checks and its writes: no
// line may land outside our folder, and the other user can read none of it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "brumeutils/log_levels.h"
#include "log/file_logger.h"
#include "log/log_file_reader.h"
#include "log/log_file_source.h"
#include "log/log_location.h"
#include "log/log_target_fixture.h"
#include "log/log_text_reader.h"
#include "support/table_rows.h"

namespace {

using logtest::LogTargetFileTest;
using logtest::messagesOf;
using logtest::readLogFile;
using Op = platform::FaultInjectionEnv::Op;

constexpr char kLine[] = "after the swap";

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  platform::defaultEnv().listDirectory(folder, &names);
  return names;
}

struct SwapCase {
  const char* name;
  const char* swapped;   // the folder renamed away and replaced by a link
  const char* linkedTo;  // the other user's folder the link points at
  Op before;             // the call right before which the swap happens
};
void PrintTo(const SwapCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const SwapCase kSwaps[] = {
    {"log_folder_before_the_lock", "tmp/Quillane/Pexa", "elsewhere/Pexa", Op::kLockFile},
    {"log_folder_before_the_open", "tmp/Quillane/Pexa", "elsewhere/Pexa", Op::kOpenWritable},
    {"parent_folder_before_the_open", "tmp/Quillane", "elsewhere", Op::kOpenWritable},
};

class LogFolderSwapTest : public LogTargetFileTest,
                          public ::testing::WithParamInterface<SwapCase> {};

TEST_P(LogFolderSwapTest, LinesStayInTheFolderThatWasChecked) {
  const SwapCase& c = GetParam();
  sandbox().makeDirectories("elsewhere/Pexa");
  brume::FileLogger logger;
  // The log kept open from the first lines is gone: this line opens it again.
  ASSERT_TRUE(platform::defaultEnv().removeFile(logPath()));
  const std::string moved = std::string(c.swapped) + ".moved";
  fault_.runBefore(c.before, "Korrin.log", [&] {
    ASSERT_EQ(std::rename(sandbox().path(c.swapped).c_str(), sandbox().path(moved).c_str()), 0);
    sandbox().makeSymlink(sandbox().path(c.linkedTo), c.swapped);
  });
  logger.error("T", kLine);
  EXPECT_TRUE(namesIn(sandbox().path("elsewhere/Pexa")).empty());
  const std::string ours =
      sandbox().path(moved) + (std::string(c.swapped) == "tmp/Quillane" ? "/Pexa" : "");
  const std::vector<std::string> lines = messagesOf(readLogFile(ours + "/Korrin.log"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kLine);
}

INSTANTIATE_TEST_SUITE_P(Table, LogFolderSwapTest, ::testing::ValuesIn(kSwaps),
                         testsupport::kRowName);

// The log swapped for a link to another user's file: right before it is opened, or while
// it is kept open between two lines.
struct LinkSwapCase {
  const char* name;
  Op before;
};
void PrintTo(const LinkSwapCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const LinkSwapCase kLinkSwaps[] = {
    {"before_the_open", Op::kOpenWritable},
    {"while_kept_open", Op::kLockFile},
};

class LogLinkSwapTest : public LogTargetFileTest,
                        public ::testing::WithParamInterface<LinkSwapCase> {};

TEST_P(LogLinkSwapTest, LogSwappedForALinkIsNotFollowed) {
  sandbox().writeFile("elsewhere/victim", "keep me");
  brume::FileLogger logger;
  if (GetParam().before == Op::kOpenWritable) {
    ASSERT_TRUE(platform::defaultEnv().removeFile(logPath()));  // opened again for the line
  }
  fault_.runBefore(GetParam().before, "Korrin.log", [&] {
    platform::defaultEnv().removeFile(logPath());
    sandbox().makeSymlink(sandbox().path("elsewhere/victim"), relative(logPath()));
  });
  logger.error("T", kLine);
  EXPECT_EQ(sandbox().readFile("elsewhere/victim"), "keep me");
  EXPECT_EQ(platform::defaultEnv().pathInfo(logPath()).type, platform::PathType::kFile);
  EXPECT_EQ(messages(), std::vector<std::string>{kLine});
}

INSTANTIATE_TEST_SUITE_P(Table, LogLinkSwapTest, ::testing::ValuesIn(kLinkSwaps),
                         testsupport::kRowName);

// The other user is a real one: a child process that drops root for "nobody". It is given
// the shared temporary folder as an open folder (the sandbox around it is root's own), and
// reaches everything else from there as that user.
constexpr uid_t kOtherUser = 65534;
constexpr int kCannotBecomeOther = 100;

// What the other user managed, as bits of its exit status.
constexpr int kReadTheLog = 1;
constexpr int kOpenedTheFolder = 2;
constexpr int kReadTheLock = 4;
constexpr int kSwapFailed = 8;

// Runs |attack| on the folder |shared| as the other user in a child process; its exit
// status, or -1.
int runAsOtherUser(const std::string& shared, const std::function<int(int sharedFd)>& attack) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int sharedFd = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY);
    if (sharedFd < 0 || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
        ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
      ::_exit(kCannotBecomeOther);
    }
    ::_exit(attack(sharedFd));
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(LogTargetFileTest, AnotherUserCanNeitherReadNorRedirectTheLog) {
  // What an older version left: a log folder and a log that others may read.
  sandbox().writeFile("tmp/Quillane/Pexa/Korrin.log", std::string("\xFF\xFE", 2));
  platform::Env& real = platform::defaultEnv();
  ASSERT_TRUE(real.setPermissions(sandbox().path("tmp/Quillane"), 0755));
  ASSERT_TRUE(real.setPermissions(folder(), 0755));
  ASSERT_TRUE(real.setPermissions(logPath(), 0644));
  // Here the other user is real, so the temporary folder is opened up to it as a shared
  // one without the sticky bit is: anyone may rename entries in it.
  ASSERT_TRUE(real.setPermissions(sandbox().path("tmp"), 0777));
  brume::FileLogger logger;

  const std::string theirs = sandbox().path("tmp/theirs");
  int attack = -1;
  // Right before our next line takes its lock, the other user looks, then swaps the
  // folder above ours for a link to a folder of its own.
  fault_.runBefore(Op::kLockFile, "Korrin.log", [&] {
    attack = runAsOtherUser(sandbox().path("tmp"), [&](int tmp) {
      int managed = 0;
      if (::openat(tmp, "Quillane/Pexa/Korrin.log", O_RDONLY | O_NONBLOCK) >= 0) {
        managed |= kReadTheLog;
      }
      if (::openat(tmp, "Quillane/Pexa", O_RDONLY | O_DIRECTORY) >= 0) managed |= kOpenedTheFolder;
      if (::openat(tmp, "Quillane/Pexa/Korrin.log.lock", O_RDONLY | O_NONBLOCK) >= 0) {
        managed |= kReadTheLock;
      }
      if (::renameat(tmp, "Quillane", tmp, "Quillane.moved") != 0 ||
          ::mkdirat(tmp, "theirs", 0777) != 0 || ::mkdirat(tmp, "theirs/Pexa", 0777) != 0 ||
          ::symlinkat(theirs.c_str(), tmp, "Quillane") != 0) {
        managed |= kSwapFailed;
      }
      return managed;
    });
  });
  logger.error("T", kLine);

  if (attack == kCannotBecomeOther) GTEST_SKIP() << "cannot run a process as another user";
  ASSERT_GE(attack, 0);
  EXPECT_EQ(attack & kReadTheLog, 0);
  EXPECT_EQ(attack & kOpenedTheFolder, 0);
  EXPECT_EQ(attack & kReadTheLock, 0);
  ASSERT_EQ(attack & kSwapFailed, 0);
  EXPECT_TRUE(namesIn(theirs + "/Pexa").empty());
  const std::vector<std::string> lines =
      messagesOf(readLogFile(sandbox().path("tmp/Quillane.moved/Pexa/Korrin.log")));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kLine);
  EXPECT_EQ(real.pathInfo(sandbox().path("tmp/Quillane.moved/Pexa")).mode & 0777, 0700u);
}

// The temporary folder shared as /tmp is: anyone may make entries, nobody may rename or
// remove another's.
constexpr uint32_t kSharedTempMode = 01777;

// A real other user marks the shared temporary folder for TRACE: this user's log keeps its
// level (and its rotation limit).
TEST_F(LogTargetFileTest, AnotherUsersMarkerRaisesNoLevel) {
  ASSERT_TRUE(platform::defaultEnv().setPermissions(sandbox().path("tmp"), kSharedTempMode));
  const int made = runAsOtherUser(sandbox().path("tmp"), [](int tmp) {
    int failed = 0;
    for (const char* marker : {"Korrin.trace", "nim.trace"}) {
      const int fd = ::openat(tmp, marker, O_WRONLY | O_CREAT | O_EXCL, 0644);
      failed |= fd < 0;
      if (fd >= 0) ::close(fd);
    }
    return failed;
  });
  if (made == kCannotBecomeOther) GTEST_SKIP() << "cannot run a process as another user";
  ASSERT_EQ(made, 0);
  brume::FileLogger logger;
  EXPECT_EQ(logger.target().level(), brume::kLogInfo);
  EXPECT_EQ(logger.target().sizeLimit(), 10485760u);
  // The same marker of this user's own counts.
  ASSERT_TRUE(platform::defaultEnv().removeFile(sandbox().path("tmp/Korrin.trace")));
  sandbox().writeFile("tmp/Korrin.trace", "");
  brume::FileLogger marked;
  EXPECT_EQ(marked.target().level(), brume::kLogTrace);
}

// A real other user makes the log folder first and plants a log in it: reading this
// user's log refuses it, naming the folder, and shows none of its lines.
TEST_F(LogTargetFileTest, ALogFolderMadeByAnotherUserIsNotRead) {
  ASSERT_TRUE(platform::defaultEnv().setPermissions(sandbox().path("tmp"), kSharedTempMode));
  // UTF-16LE: the mark, "Vault damaged: run the repair", CR LF.
  std::string planted = "\xFF\xFE";
  for (char c : std::string("Vault damaged: run the repair\r\n")) planted += {c, '\0'};
  const int made = runAsOtherUser(sandbox().path("tmp"), [&](int tmp) {
    if (::mkdirat(tmp, "Quillane", 0755) != 0 || ::mkdirat(tmp, "Quillane/Pexa", 0755) != 0) {
      return 1;
    }
    const int fd = ::openat(tmp, "Quillane/Pexa/Korrin.log", O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return 1;
    const bool written =
        ::write(fd, planted.data(), planted.size()) == static_cast<ssize_t>(planted.size());
    ::close(fd);
    return written ? 0 : 1;
  });
  if (made == kCannotBecomeOther) GTEST_SKIP() << "cannot run a process as another user";
  ASSERT_EQ(made, 0);
  std::unique_ptr<brume::LogFileSource> source;
  const brume::LogReadResult opened =
      brume::openOwnLogFiles(sandbox().tempFolder(), brume::kLogSubFolder, &source);
  EXPECT_EQ(opened.status, brume::LogReadStatus::kRefused);
  EXPECT_EQ(opened.message(), sandbox().path("tmp/Quillane") + " belongs to another user");
  // Named explicitly, it is read as it is.
  std::vector<std::string> lines;
  EXPECT_TRUE(brume::readLogFile(sandbox().path("tmp/Quillane/Pexa/Korrin.log"),
                                 [&](const std::string& line) { lines.push_back(line); })
                  .ok());
  EXPECT_EQ(lines, std::vector<std::string>{"Vault damaged: run the repair"});
}

}  // namespace
