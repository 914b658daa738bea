// Encrypted values written by a writer killed at any moment: every write answered
// "Success" is there afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vault_e2e.h"

namespace e2e {
namespace {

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
