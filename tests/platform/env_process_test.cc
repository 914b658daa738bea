// The POSIX Env's view of other processes: whether one with a given id still runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/env.h"

namespace platform {
namespace {

// The id of a child process that has ended and been reaped.
uint32_t endedProcessId() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  EXPECT_GT(pid, 0);
  waitpid(pid, nullptr, 0);
  return static_cast<uint32_t>(pid);
}

TEST(EnvProcessTest, OnlyProcessesThatExistAreRunning) {
  Env& env = defaultEnv();
  EXPECT_TRUE(env.processRunning(env.processId()));
  EXPECT_TRUE(env.processRunning(1));  // init, owned by another user on most machines
  EXPECT_FALSE(env.processRunning(endedProcessId()));
  EXPECT_FALSE(env.processRunning(0));
  EXPECT_FALSE(env.processRunning(0xFFFFFFFFu));
}

}  // namespace
}  // namespace platform
