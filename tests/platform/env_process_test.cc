// The POSIX Env's view of other processes: whether one with a given id still runs.
#include <gtest/gtest.h>

#include "platform/env.h"
#include "support/ended_process.h"

namespace platform {
namespace {

TEST(EnvProcessTest, OnlyProcessesThatExistAreRunning) {
  Env& env = defaultEnv();
  EXPECT_TRUE(env.processRunning(env.processId()));
  EXPECT_TRUE(env.processRunning(1));  // init, owned by another user on most machines
  EXPECT_FALSE(env.processRunning(testsupport::endedProcessId()));
  EXPECT_FALSE(env.processRunning(0));
  EXPECT_FALSE(env.processRunning(0xFFFFFFFFu));
}

}  // namespace
}  // namespace platform
