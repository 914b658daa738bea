// Inter-process locks: flock on a lock file, polled until the timeout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/env.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

class EnvLockTest : public SandboxTest {
 protected:
  Env& env_ = defaultEnv();
  std::string lockPath() { return sandbox().path("Korrin.log.lock"); }
};

TEST_F(EnvLockTest, SecondHolderTimesOutUntilTheFirstLetsGo) {
  std::unique_ptr<FileLock> first;
  ASSERT_TRUE(env_.lockFile(lockPath(), 0, &first));
  EXPECT_TRUE(sandbox().exists("Korrin.log.lock"));

  // A second open file description conflicts like another process would.
  std::unique_ptr<FileLock> second;
  const int64_t start = env_.monotonicMillis();
  Status status = env_.lockFile(lockPath(), 50, &second);
  EXPECT_EQ(status.kind(), ErrorKind::kTimedOut);
  EXPECT_GE(env_.monotonicMillis() - start, 50);
  EXPECT_EQ(second, nullptr);

  first.reset();
  EXPECT_TRUE(env_.lockFile(lockPath(), 0, &second));
}

TEST_F(EnvLockTest, LockHeldByAnotherProcessIsReleasedWhenItDies) {
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<FileLock> held;
    char byte = env_.lockFile(lockPath(), 1000, &held) ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    _exit(0);  // dies holding the lock: the kernel releases it
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');

  std::unique_ptr<FileLock> mine;
  EXPECT_EQ(env_.lockFile(lockPath(), 30, &mine).kind(), ErrorKind::kTimedOut);

  ASSERT_EQ(write(release[1], "x", 1), 1);
  int childStatus = 0;
  ASSERT_EQ(waitpid(child, &childStatus, 0), child);
  EXPECT_TRUE(env_.lockFile(lockPath(), 1000, &mine));
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(EnvLockTest, LockInAMissingFolderFails) {
  std::unique_ptr<FileLock> lock;
  EXPECT_EQ(env_.lockFile(sandbox().path("no/such/lock"), 0, &lock).kind(), ErrorKind::kNotFound);
}

}  // namespace
}  // namespace platform
