// Two processes write the same log at once: the shared lock keeps every line whole, none
// is lost, and the log is rotated exactly once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "log/file_logger.h"
#include "log/log_file_reader.h"
#include "log/log_rotation.h"
#include "log/log_test_env.h"
#include "support/sandbox.h"

namespace {

using testsupport::SandboxTest;

constexpr int kProcesses = 2;
// Tied to the size limit below: 500 lines of about 200 bytes pass 65536 bytes once, but some 650
// lines would come near a second rotation and break the counts.
constexpr int kLinesEach = 250;
// About 200 bytes a line: the ~100 KB written cross this once, never twice.
constexpr uint64_t kSizeLimit = 64 * 1024;

// Runs in the child: waits for the start signal, writes, leaves without unwinding gtest.
[[noreturn]] void writeLines(int process, int startFd) {
  char go;
  // Nothing is ever written to the pipe. read() blocks while a write end is open anywhere and
  // returns 0 once the last is closed; only an error such as an interrupting signal repeats the
  // loop.
  while (::read(startFd, &go, 1) < 0) {
  }
  brume::LogTargetOptions options;
  options.traceSizeLimit = options.debugSizeLimit = options.sizeLimit = kSizeLimit;
  options.rotationCheckIntervalMs = 0;
  // Built after the fork, so each process has its own logger and they meet only at the file and
  // its lock.
  brume::FileLogger logger(options);
  for (int i = 0; i < kLinesEach; ++i) logger.info("T", "process %d line %d", process, i);
  ::_exit(logger.target().mutexUsable() ? 0 : 3);
}

bool isHeaderLine(const std::string& line) {
  static const char* const kLabels[] = {
      "**********",  "Pexa Version: ", "OS Name: ",         "OS Version: ",
      "OS Locale: ", "Bit: ",          "OS Build Version: "};
  for (const char* label : kLabels) {
    // Searching back from position 0 matches only at the start, so a label inside a message does
    // not count.
    if (line.rfind(label, 0) == 0) return true;
  }
  return false;
}

TEST_F(SandboxTest, TwoProcessesShareTheLogWithoutLosingOrTearingLines) {
  // Made before the forks so that the children inherit it. Each child must close its copy of the
  // write end, or it would wait for itself forever.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(start[1]);
      // Does not return, so a child never forks further or runs the checks below.
      writeLines(p, start[0]);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);  // end of file: both start together
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  const std::string folder = logtest::logFolderOf(sandbox());
  std::vector<std::string> names;
  ASSERT_TRUE(platform::env().listDirectory(folder, &names));
  std::vector<std::string> copies;
  for (const std::string& name : names) {
    if (brume::parseRotatedCopyName(name, "Korrin.log")) copies.push_back(name);
  }
  ASSERT_EQ(copies.size(), 1u) << "rotated once";

  std::map<int, int> nextLine;
  int startupLines = 0;
  int headerRules = 0;
  // The rotated copy holds the older lines, so it is read first and each process's numbers run on
  // into the current log.
  for (const std::string& path : {folder + "/" + copies[0], logtest::logPathOf(sandbox())}) {
    const logtest::LogFileContent content = logtest::readLogFile(path);
    ASSERT_TRUE(content.readable);
    EXPECT_EQ(content.firstTwoBytes, "\xFF\xFE");
    for (const std::string& line : content.lines) {
      if (isHeaderLine(line)) {
        if (line[0] == '*') ++headerRules;
        continue;
      }
      const logtest::ParsedLine parsed = logtest::parseLogLine(line);
      ASSERT_TRUE(parsed.valid) << "torn line: " << line;
      int p = -1;
      int i = -1;
      if (std::sscanf(parsed.message.c_str(), "process %d line %d", &p, &i) == 2) {
        // Each process's lines must come in order without gaps or repeats; how the two processes
        // interleave is left open.
        EXPECT_EQ(i, nextLine[p]) << "process " << p;
        nextLine[p] = i + 1;
      } else {
        ++startupLines;
      }
    }
  }
  EXPECT_EQ(startupLines, 2 * kProcesses);
  EXPECT_EQ(headerRules, 2) << "one header, after the one rotation";
  // Catches lines missing at the end, which the order check above cannot notice.
  for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(nextLine[p], kLinesEach) << "process " << p;
}

}  // namespace
