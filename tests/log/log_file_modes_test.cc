// The log's files are the owner's alone: made 0600 in a folder that is 0700, or not
// written at all (and the host told why).
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "brumeutils/utility_log_sink.h"
#include "log/file_logger.h"
#include "log/log_target_fixture.h"

namespace {

using logtest::LogTargetFileTest;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

std::vector<std::string>& hostLines() {
  static std::vector<std::string> lines;
  return lines;
}

// The host's logging callback: the utility sink passes its text as the one "%s" argument.
void captureHostText(int level, const char16_t* component, const char16_t* className,
                     const char16_t* sourceFile, const char16_t* functionName,
                     const char16_t* format, ...) {
  (void)level, (void)component, (void)className, (void)sourceFile, (void)functionName;
  va_list args;
  va_start(args, format);
  const char16_t* text = va_arg(args, const char16_t*);
  va_end(args);
  hostLines().push_back(brume::utf16ToUtf8(text));
}

class LogFileModesTest : public LogTargetFileTest {
 protected:
  void SetUp() override {
    hostLines().clear();
    previous_ = brume::hostLogFunction();
    brume::setHostLogFunction(&captureHostText);
  }
  void TearDown() override { brume::setHostLogFunction(previous_); }
  uint32_t modeOf(const std::string& path) {
    return platform::defaultEnv().pathInfo(path).mode & 0777;
  }

 private:
  brume::HostLogFunction previous_ = nullptr;
};

TEST_F(LogFileModesTest, LogLockAndCopiesAreTheOwnersOnly) {
  brume::FileLogger logger(smallLimits(600));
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
  ASSERT_TRUE(platform::defaultEnv().setPermissions(folder(), 0775));
  brume::FileLogger logger;
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_TRUE(hostLines().empty());
}

TEST_F(LogFileModesTest, FolderThatCannotBeMadePrivateIsNotWrittenInto) {
  sandbox().makeDirectories("tmp/Quillane/Pexa");
  ASSERT_TRUE(platform::defaultEnv().setPermissions(folder(), 0755));
  fault_.failAlways(Op::kSetPermissions, ErrorKind::kAccessDenied, "Quillane/Pexa");
  brume::FileLogger logger;
  logger.error("T", "must not land");
  EXPECT_FALSE(logger.target().lastOpenSucceeded());
  EXPECT_FALSE(sandbox().exists("tmp/Quillane/Pexa/Korrin.log"));
  EXPECT_FALSE(sandbox().exists("tmp/Quillane/Pexa/Korrin.log.lock"));
  ASSERT_EQ(hostLines().size(), 1u);
  EXPECT_NE(hostLines()[0].find(folder()), std::string::npos) << hostLines()[0];
}

}  // namespace
