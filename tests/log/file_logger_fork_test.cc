// The file logger in a child forked from a process that logged (fork is POSIX's own).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "log/file_logger.h"
#include "log/log_file_reader.h"
#include "log/log_test_env.h"
#include "support/sandbox.h"

namespace {

using logtest::logPathOf;
using logtest::parseLogLine;
using logtest::readLogFile;

class FileLoggerForkTest : public testsupport::SandboxTest {
 protected:
  logtest::LogFileContent log() { return readLogFile(logPathOf(sandbox())); }
};

// A process forked from one that logged writes its own ids, not its parent's.
TEST_F(FileLoggerForkTest, ForkedProcessWritesItsOwnProcessId) {
  brume::FileLogger logger;
  logger.info("T", "before the fork");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    logger.info("T", "from the child");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  logger.info("T", "from the parent");
  const logtest::LogFileContent content = log();
  ASSERT_EQ(content.lines.size(), 5u);
  EXPECT_EQ(parseLogLine(content.lines[3]).message, "from the child");
  EXPECT_EQ(parseLogLine(content.lines[3]).processId, std::to_string(child));
  // The child's only thread is its main thread, whose id is the process id.
  EXPECT_EQ(parseLogLine(content.lines[3]).threadId, std::to_string(child));
  EXPECT_EQ(parseLogLine(content.lines[4]).processId, std::to_string(::getpid()));
}

}  // namespace
