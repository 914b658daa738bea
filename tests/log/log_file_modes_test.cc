// The log's files are the owner's alone: made 0600 in a folder that is 0700, or not
// written at all (and the host told why).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "log/file_logger.h"
#include "log/log_target_fixture.h"
#include "support/logging/host_log_capture.h"

namespace {

using logtest::LogTargetFileTest;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

class LogFileModesTest : public LogTargetFileTest {
 protected:
  // The texts the host was handed.
  std::vector<std::string> hostLines() const {
    std::vector<std::string> texts;
    for (const testsupport::HostLogLine& line : hostLog_.lines()) {
      texts.push_back(brume::utf16ToUtf8(line.text));
    }
    return texts;
  }
  // Asks defaultEnv(), so that a fault injected by a test does not touch the check, and keeps only
  // the nine permission bits.
  uint32_t modeOf(const std::string& path) {
    return platform::defaultEnv().pathInfo(path).mode & 0777;
  }

 private:
  testsupport::HostLogCapture hostLog_;
};

TEST_F(LogFileModesTest, LogLockAndCopiesAreTheOwnersOnly) {
  brume::FileLogger logger(smallLimits(600));
  // Logs until the small limit forces the first rotation and stops there, which leaves exactly one
  // copy; the bound of 20 keeps the loop finite if none happens.
  for (int i = 0; i < 20 && rotatedCopies().empty(); ++i) logger.info("T", "line %d", i);
  ASSERT_EQ(rotatedCopies().size(), 1u);
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(logPath()), 0600u);
  EXPECT_EQ(modeOf(logPath() + ".lock"), 0600u);
  EXPECT_EQ(modeOf(folder() + "/" + rotatedCopies()[0]), 0600u);
  EXPECT_TRUE(hostLines().empty());
}

TEST_F(LogFileModesTest, FolderOpenToOthersIsMadeTheOwnersOnly) {
  sandbox().makeDirectories("tmp/Quillane/Pexa");
  // Set explicitly, because the mode a new folder gets depends on the umask.
  ASSERT_TRUE(platform::defaultEnv().setPermissions(folder(), 0775));
  brume::FileLogger logger;
  EXPECT_EQ(modeOf(folder()), 0700u);
  // The start-up lines prove that the log is still written once the folder has been tightened.
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_TRUE(hostLines().empty());
}

TEST_F(LogFileModesTest, FolderThatCannotBeMadePrivateIsNotWrittenInto) {
  sandbox().makeDirectories("tmp/Quillane/Pexa");
  ASSERT_TRUE(platform::defaultEnv().setPermissions(folder(), 0755));
  // Each attempt to change the mode of this folder fails, so it stays at 0755 and the logger has
  // to give up on it.
  fault_.failAlways(Op::kSetPermissions, ErrorKind::kAccessDenied,
                    platform::joinPath("Quillane", "Pexa"));
  brume::FileLogger logger;
  logger.error("T", "must not land");
  EXPECT_FALSE(logger.target().lastOpenSucceeded());
  EXPECT_FALSE(sandbox().exists("tmp/Quillane/Pexa/Korrin.log"));
  EXPECT_FALSE(sandbox().exists("tmp/Quillane/Pexa/Korrin.log.lock"));
  // The start-up lines and the error all went unwritten, yet the host is told once, with the
  // folder's name.
  ASSERT_EQ(hostLines().size(), 1u);
  EXPECT_NE(hostLines()[0].find(folder()), std::string::npos) << hostLines()[0];
}

}  // namespace
