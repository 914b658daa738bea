// Several processes writing one vault file at once, and writers killed mid-write: every
// write answered "Success" is there afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_processes.h"
#include "vault_e2e.h"

namespace e2e {
namespace {

// Several processes with several threads each write distinct keys into one vault at
// once; every write answered "Success" is there afterwards.
TEST_F(VaultE2eTest, FourProcessesOfEightThreadsLoseNoWrite) {
  constexpr int kProcesses = 4, kThreads = 8, kKeysPerThread = 4;
  EXPECT_EQ(setEncrypted(u"warm", u"up"), u"Success");  // the file exists before the race
  auto nameOf = [](int p, int t, int k) {
    return utf16("p" + std::to_string(p) + "t" + std::to_string(t) + "k" + std::to_string(k));
  };
  EXPECT_TRUE(testsupport::runInProcessesOfThreads(kProcesses, kThreads, [&nameOf](int p, int t) {
    bool passed = true;
    for (int k = 0; k < kKeysPerThread; ++k) {
      const Text name = nameOf(p, t, k);
      if (setEncrypted(name, name + u"-value") != u"Success" ||
          getEncrypted(name) != name + u"-value") {
        passed = false;
      }
    }
    return passed;
  }));
  for (int p = 0; p < kProcesses; ++p) {
    for (int t = 0; t < kThreads; ++t) {
      for (int k = 0; k < kKeysPerThread; ++k) {
        EXPECT_EQ(getEncrypted(nameOf(p, t, k)), nameOf(p, t, k) + u"-value");
      }
    }
  }
}

// A writer killed at any moment leaves a vault that opens, holding every value whose write
// was answered "Success".
TEST_F(VaultE2eTest, AWriterKilledAtAnyMomentLosesNoAnsweredWrite) {
  EXPECT_EQ(setEncrypted(u"warm", u"up"), u"Success");
  for (int round = 0; round < 4; ++round) {
    int answered[2];
    ASSERT_EQ(pipe(answered), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(answered[0]);
      for (int i = 0;; ++i) {
        const Text name = utf16("r" + std::to_string(round) + "k" + std::to_string(i));
        if (setEncrypted(name, name) != u"Success") _exit(1);
        if (write(answered[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    }
    close(answered[1]);
    // Killed after a different number of answered writes each round, mid-write.
    std::vector<int> seen;
    int i = 0;
    while (seen.size() < static_cast<size_t>(5 + 7 * round) &&
           read(answered[0], &i, sizeof i) == sizeof i) {
      seen.push_back(i);
    }
    kill(pid, SIGKILL);
    while (read(answered[0], &i, sizeof i) == sizeof i) seen.push_back(i);
    close(answered[0]);
    waitpid(pid, nullptr, 0);
    ASSERT_FALSE(seen.empty());
    for (int k : seen) {
      const Text name = utf16("r" + std::to_string(round) + "k" + std::to_string(k));
      EXPECT_EQ(getEncrypted(name), name) << round << " " << k;
    }
  }
  EXPECT_EQ(getEncrypted(u"warm"), u"up");
}

}  // namespace
}  // namespace e2e
