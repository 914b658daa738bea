#include "support/ended_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

uint32_t endedProcessId() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  EXPECT_GT(pid, 0);
  waitpid(pid, nullptr, 0);
  return static_cast<uint32_t>(pid);
}

}  // namespace testsupport
