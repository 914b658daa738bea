// Inter-process locks: flock on a lock file, polled until the timeout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/env.h"
#include "support/other_user.h"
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

// Another user who could open a lock file could hold its lock, and so make every change
// it guards wait and fail: the lock file is the owner's alone from its making, and one of
// ours that others may open (an older one) loses their rights at its next taking.
TEST_F(EnvLockTest, AnotherUserCannotOpenTheLockToHoldIt) {
  testsupport::letOthersSearchDownTo(sandbox().root());
  sandbox().writeFile("older.lock", "");
  ASSERT_TRUE(env_.setPermissions(sandbox().path("older.lock"), 0644));
  for (const std::string& path : {lockPath(), sandbox().path("older.lock")}) {
    std::unique_ptr<FileLock> lock;
    ASSERT_TRUE(env_.lockFile(path, 0, &lock)) << path;
    EXPECT_EQ(env_.pathInfo(path).mode, 0600u) << path;
    lock.reset();
    // 0: refused; 1: opened and held; 4: the file cannot even be reached.
    const int answer = testsupport::runAsOtherUser([&] {
      struct stat st;
      if (::stat(path.c_str(), &st) != 0) return 4;
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd < 0) return errno == EACCES ? 0 : 2;
      return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 3;
    });
    EXPECT_EQ(answer, 0) << path;
  }
}

// Nothing someone left at the lock's name is taken: a link there (also one to nowhere,
// which would make its target) fails the lock and leaves what it points at alone.
TEST_F(EnvLockTest, ALinkAtTheLocksNameIsNeverFollowed) {
  sandbox().writeFile("target", "kept");
  ASSERT_TRUE(env_.setPermissions(sandbox().path("target"), 0644));
  sandbox().makeSymlink(sandbox().path("target"), "to-file.lock");
  sandbox().makeSymlink(sandbox().path("nowhere"), "to-nowhere.lock");
  for (const char* name : {"to-file.lock", "to-nowhere.lock"}) {
    std::unique_ptr<FileLock> lock;
    EXPECT_FALSE(env_.lockFile(sandbox().path(name), 0, &lock)) << name;
    EXPECT_EQ(lock, nullptr) << name;
  }
  EXPECT_FALSE(sandbox().exists("nowhere"));
  EXPECT_EQ(env_.pathInfo(sandbox().path("target")).mode, 0644u);
  EXPECT_EQ(sandbox().readFile("target"), "kept");
}

TEST_F(EnvLockTest, LockInAMissingFolderFails) {
  std::unique_ptr<FileLock> lock;
  EXPECT_EQ(env_.lockFile(sandbox().path("no/such/lock"), 0, &lock).kind(), ErrorKind::kNotFound);
}

}  // namespace
}  // namespace platform
