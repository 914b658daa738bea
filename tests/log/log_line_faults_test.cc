// Writes that fail half way: a lost byte-order mark, a refused truncation after a good
// copy, a failed close. None may leave a log without its mark, a line in two copies, a
// header twice, or lose lines to the next process.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "log/file_logger.h"
#include "log/log_file_reader.h"
#include "log/log_target_fixture.h"

namespace {

using logtest::kRule;
using logtest::LogTargetFileTest;
using logtest::messagesOf;
using logtest::readLogFile;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

class LogLineFaultsTest : public LogTargetFileTest {
 protected:
  // Lines "line 0", "line 1", ... until a rotated copy exists, then |after| more.
  int writeUntilRotated(brume::FileLogger& logger, int after) {
    int written = 0;
    while (rotatedCopies().empty() && written < 50) logger.info("T", "line %d", written++);
    for (int i = 0; i < after; ++i) logger.info("T", "line %d", written++);
    return written;
  }
  // How often each message occurs in the log and its rotated copies together.
  std::map<std::string, int> occurrences() {
    std::map<std::string, int> count;
    std::vector<std::string> files = rotatedCopies();
    for (std::string& name : files) name = folder() + "/" + name;
    files.push_back(logPath());
    for (const std::string& path : files) {
      for (const std::string& message : messagesOf(readLogFile(path))) ++count[message];
    }
    return count;
  }
  int headerRules() {
    int rules = 0;
    for (const std::string& line : readLogFile(logPath()).lines) rules += line == kRule;
    return rules;
  }
};

// The log is deleted under a running logger and the first write of the new one fails:
// the next line still starts the file with its mark, so that the next process takes the
// file for ours and keeps its lines, even when the dated name is taken.
TEST_F(LogLineFaultsTest, FailedMarkAfterARemovedLogLeavesNoLogWithoutIt) {
  {
    brume::FileLogger logger;
    ASSERT_TRUE(platform::defaultEnv().removeFile(logPath()));
    fault_.failOnce(Op::kAppend, ErrorKind::kNoSpace, "Korrin.log");
    logger.info("T", "lost");
    logger.info("T", "kept");
  }
  EXPECT_EQ(readLogFile(logPath()).firstTwoBytes, "\xFF\xFE");
  EXPECT_EQ(messages(), std::vector<std::string>{"kept"});
  sandbox().writeFile(relative(copyNameNow()), "an earlier copy");
  { brume::FileLogger next; }
  EXPECT_EQ(messages(), (std::vector<std::string>{"kept", "Build Version - 10.0.0.254",
                                                  "Logging Level verbosity Set  to 4"}));
  EXPECT_EQ(sandbox().readFile(relative(copyNameNow())), "an earlier copy");
}

// The first write into the emptied log (mark, header, line) fails: the next line writes
// all three, once.
TEST_F(LogLineFaultsTest, FailedWriteAfterRotationKeepsTheMarkAndOneHeader) {
  brume::FileLogger logger(smallLimits(600));
  fault_.runBefore(Op::kCopyFile, "",
                   [this] { fault_.failOnce(Op::kAppend, ErrorKind::kNoSpace, "Korrin.log"); });
  writeUntilRotated(logger, 1);
  EXPECT_EQ(fault_.injectedCount(Op::kAppend), 1);
  const logtest::LogFileContent log = readLogFile(logPath());
  EXPECT_EQ(log.firstTwoBytes, "\xFF\xFE");
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.front(), kRule);
  EXPECT_EQ(headerRules(), 2);
  EXPECT_EQ(messagesOf(log).size(), 1u);
}

// The copy was made but the log cannot be emptied: the copy goes again, so that the
// next rotation (a second later, under another name) copies these lines only once.
TEST_F(LogLineFaultsTest, RefusedTruncationCopiesNoLineTwice) {
  sandbox().writeFile("tmp/Quillane/Pexa/nim.trace", "keeplogs");
  brume::FileLogger logger(smallLimits(2000));
  fault_.runBefore(Op::kCopyFile, "", [this] {
    fault_.failOnce(Op::kOpenWritable, ErrorKind::kAccessDenied, "Korrin.log");
  });
  int written = 0;
  for (int after = 0; written < 40 && after < 2; ++written) {
    logger.info("T", "line %d", written);
    clock_.advanceMillis(1000);
    if (!rotatedCopies().empty()) ++after;
  }
  EXPECT_EQ(fault_.injectedCount(Op::kOpenWritable), 1);
  ASSERT_FALSE(rotatedCopies().empty());
  for (const auto& [message, count] : occurrences()) EXPECT_EQ(count, 1) << message;
  EXPECT_EQ(occurrences().size(), static_cast<size_t>(written + 2));
}

// A close that fails after the line was written does not unwrite it: the header that
// went with it is not written again.
TEST_F(LogLineFaultsTest, FailedCloseWritesTheHeaderOnce) {
  brume::FileLogger logger(smallLimits(600));
  fault_.runBefore(Op::kCopyFile, "",
                   [this] { fault_.failOnce(Op::kClose, ErrorKind::kIoError, "Korrin.log"); });
  const int written = writeUntilRotated(logger, 1);
  EXPECT_EQ(fault_.injectedCount(Op::kClose), 1);
  const logtest::LogFileContent log = readLogFile(logPath());
  EXPECT_EQ(log.firstTwoBytes, "\xFF\xFE");
  EXPECT_EQ(headerRules(), 2);
  EXPECT_EQ(messagesOf(log), (std::vector<std::string>{"line " + std::to_string(written - 2),
                                                       "line " + std::to_string(written - 1)}));
}

}  // namespace
