// Plain values written by several processes at once, and by writers killed at any moment.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "plain_values_e2e.h"
#include "support/child_processes.h"
#include "support/ended_process.h"

namespace e2e {
namespace {

// Four processes of eight threads each write distinct keys into one document at once;
// every write answered "Success" is there afterwards, in every process's view.
TEST_F(PlainValuesE2eTest, FourProcessesOfEightThreadsLoseNoAnsweredWrite) {
  constexpr int kProcesses = 4, kThreads = 8, kKeysPerThread = 4;
  ASSERT_EQ(setGlobal(u"warm", u"up"), u"Success");  // the document exists before the race
  auto keyOf = [](int p, int t, int k) {
    return utf16("p" + std::to_string(p) + "t" + std::to_string(t) + "k" + std::to_string(k));
  };
  EXPECT_TRUE(testsupport::runInProcessesOfThreads(kProcesses, kThreads, [&keyOf](int p, int t) {
    bool passed = true;
    for (int k = 0; k < kKeysPerThread; ++k) {
      const Text key = keyOf(p, t, k);
      if (setGlobal(key, key + u"-value") != u"Success" || getGlobal(key) != key + u"-value") {
        passed = false;
      }
    }
    return passed;
  }));
  for (int p = 0; p < kProcesses; ++p) {
    for (int t = 0; t < kThreads; ++t) {
      for (int k = 0; k < kKeysPerThread; ++k) {
        EXPECT_EQ(getGlobal(keyOf(p, t, k)), keyOf(p, t, k) + u"-value");
      }
    }
  }
  EXPECT_EQ(getGlobal(u"warm"), u"up");
  EXPECT_TRUE(temporaryFiles(sandbox().path(kFolder)).empty());
}

// Writers killed at any moment: every write they had answered "Success" for is kept, and
// the next write of the document removes the temporary files they left.
TEST_F(PlainValuesE2eTest, KilledWritersLoseNothingAnsweredAndLeaveNothingBehind) {
  ASSERT_EQ(setGlobal(u"warm", u"up"), u"Success");
  std::vector<std::pair<int, int>> answered;  // (round, write) pairs that were answered
  for (int round = 0; round < 6; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeEnds[0]);
      for (int i = 0;; ++i) {
        const Text key = utf16("r" + std::to_string(round) + "w" + std::to_string(i));
        if (setGlobal(key, key) != u"Success") _exit(1);
        if (write(pipeEnds[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    }
    close(pipeEnds[1]);
    int i = 0;
    int seen = 0;
    while (seen < 3 + 4 * round && read(pipeEnds[0], &i, sizeof i) == sizeof i) {
      answered.emplace_back(round, i);
      ++seen;
    }
    kill(pid, SIGKILL);
    while (read(pipeEnds[0], &i, sizeof i) == sizeof i) answered.emplace_back(round, i);
    close(pipeEnds[0]);
    waitpid(pid, nullptr, 0);
  }
  // Whatever the kills left, and one more that an ended writer surely left.
  const std::string leftover =
      kFolder + "/shared.default.prefs.tmp-" + std::to_string(testsupport::endedProcessId()) + "-9";
  sandbox().writeFile(leftover, "<prefs><property key=\"half");
  ASSERT_EQ(setGlobal(u"after", u"kills"), u"Success");
  EXPECT_TRUE(temporaryFiles(sandbox().path(kFolder)).empty());
  for (const auto& [round, write] : answered) {
    const Text key = utf16("r" + std::to_string(round) + "w" + std::to_string(write));
    EXPECT_EQ(getGlobal(key), key);
  }
  EXPECT_EQ(getGlobal(u"warm"), u"up");
}

}  // namespace
}  // namespace e2e
