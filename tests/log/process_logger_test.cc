// The process-wide logger settles, on its first use, in the temporary folder the Env
// gives. A process builds it only once, so the first use is watched in a fresh process:
// this test binary started again, which does its work before main() and exits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "log/file_logger.h"
#include "log/log_file_reader.h"
#include "log/log_test_env.h"
#include "log/logger.h"
#include "platform/env.h"
#include "support/sandbox.h"

namespace {

using testsupport::SandboxTest;

// Set only for the child: the temporary folder its logger is to find.
constexpr char kChildTempVariable[] = "TAVPREFS_TEST_FIRST_USE_TMPDIR";

// The child's whole work, done before main() when the test below starts this binary
// again: the logger's first use, then the exit status tells where it settled.
[[maybe_unused]] const bool kChildRan = [] {
  const char* temp = std::getenv(kChildTempVariable);
  if (temp == nullptr) return false;
  // The binary's own sandbox may have moved TMPDIR; the parent's folder is the one to use.
  ::setenv("TMPDIR", temp, 1);
  processLogger().warn("KSM", "first use");
  auto* logger = dynamic_cast<brume::FileLogger*>(&processLogger());
  const bool settled = logger != nullptr &&
                       logger->target().logPath() == std::string(temp) + "Quillane/Pexa/Korrin.log";
  std::_Exit(settled ? 0 : 1);
}();

TEST_F(SandboxTest, ProcessLoggerSettlesInTheTemporaryFolderOnFirstUse) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv(kChildTempVariable, sandbox().tempFolder().c_str(), 1);
    ::execl("/proc/self/exe", "log_test", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const logtest::LogFileContent log = logtest::readLogFile(logtest::logPathOf(sandbox()));
  ASSERT_TRUE(log.readable);
  EXPECT_EQ(log.firstTwoBytes, "\xFF\xFE");
  EXPECT_EQ(logtest::messagesOf(log),
            (std::vector<std::string>{"Build Version - 10.0.0.254",
                                      "Logging Level verbosity Set  to 4", "first use"}));
  EXPECT_EQ(platform::env().pathInfo(logtest::logFolderOf(sandbox())).mode, 0700u);
}

}  // namespace
