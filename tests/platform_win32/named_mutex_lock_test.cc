// Locks between processes as named mutexes: the lock file's name without ".lock" names
// the mutex; a second holder waits until the timeout; a mutex left by a thread that ended
// is taken as acquired. Other holders are other threads here: a mutex excludes every
// thread but its owner, the same way it excludes other processes.
#include "platform/win32/named_mutex_lock_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <thread>

#include "platform/directory_handle.h"
#include "platform/win32/mutex_scope_win32.h"
#include "win32_folder_test.h"

namespace platform::win32 {
namespace {

// A thread that takes a lock and holds it until it is told to let go.
class Holder {
 public:
  explicit Holder(std::function<Status(std::unique_ptr<FileLock>*)> take)
      : thread_([this, take] {
          std::unique_ptr<FileLock> lock;
          taken_ = take(&lock);
          ::SetEvent(ready_);
          ::WaitForSingleObject(letGo_, INFINITE);
        }) {
    ::WaitForSingleObject(ready_, INFINITE);
  }
  ~Holder() {
    ::SetEvent(letGo_);
    thread_.join();
    ::CloseHandle(ready_);
    ::CloseHandle(letGo_);
  }
  const Status& taken() const { return taken_; }

 private:
  HANDLE ready_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE letGo_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Status taken_;
  std::thread thread_;
};

class NamedMutexLockTest : public Win32FolderTest {
 protected:
  // What lockFile on |lockPath| answers on a thread of its own, which lets the lock go at
  // once when it got it.
  Status lockElsewhere(const std::string& lockPath, int timeoutMs) {
    Status status;
    std::thread other([&] {
      std::unique_ptr<FileLock> lock;
      status = env().lockFile(lockPath, timeoutMs, &lock);
    });
    other.join();
    return status;
  }
  // The same through a held folder.
  Status lockElsewhere(DirectoryHandle& dir, const std::string& name, int timeoutMs) {
    Status status;
    std::thread other([&] {
      std::unique_ptr<FileLock> lock;
      status = dir.lockFile(name, timeoutMs, Access::kOwnerOnly, &lock);
    });
    other.join();
    return status;
  }
};

TEST(MutexNameTest, IsTheLockFilesNameWithoutLockAndWithoutBackslashes) {
  struct Case {
    const wchar_t* lockName;
    const wchar_t* mutexName;
  } cases[] = {
      {L"Korrin.log.lock", L"Korrin.log"},
      {L"C:\\Users\\x\\ksm.db.lock", L"C:/Users/x/ksm.db"},
      {L"C:/a/b.lock", L"C:/a/b"},
      {L"x.lock.lock", L"x.lock"},
      {L"plain", L"plain"},
      {L".lock", L".lock"},
      {L"x.LOCK", L"x.LOCK"},
  };
  for (const Case& c : cases) EXPECT_EQ(mutexNameFor(c.lockName), c.mutexName) << c.lockName;
  // Too long for a mutex name: still within the limit, and two such names stay apart.
  const std::wstring longA = L"C:\\" + std::wstring(400, L'a') + L"\\one.lock";
  const std::wstring longB = L"C:\\" + std::wstring(400, L'b') + L"\\one.lock";
  EXPECT_LT(mutexNameFor(longA).size(), static_cast<size_t>(MAX_PATH));
  EXPECT_NE(mutexNameFor(longA), mutexNameFor(longB));
  EXPECT_EQ(mutexNameFor(longA).find(L'\\'), std::wstring::npos);
}

TEST_F(NamedMutexLockTest, ASecondHolderTimesOutUntilTheFirstLetsGo) {
  const std::string lockPath = path("Korrin.log.lock");
  std::unique_ptr<FileLock> first;
  ASSERT_TRUE(env().lockFile(lockPath, 0, &first));
  EXPECT_TRUE(exists("Korrin.log.lock"));  // the folder looks as on every system
  EXPECT_EQ(first->info().inode, env().pathInfo(lockPath).inode);

  for (int timeoutMs : {0, 20}) {
    const Status status = lockElsewhere(lockPath, timeoutMs);
    EXPECT_EQ(status.kind(), ErrorKind::kTimedOut) << timeoutMs;
    EXPECT_EQ(status.code(), static_cast<int>(WAIT_TIMEOUT));
  }
  // Another lock file is another mutex.
  EXPECT_TRUE(lockElsewhere(path("other.lock"), 0));
  first.reset();
  EXPECT_TRUE(lockElsewhere(lockPath, 0));
}

TEST_F(NamedMutexLockTest, ALockFileThatCannotBeMadeIsNoLock) {
  std::unique_ptr<FileLock> lock;
  EXPECT_EQ(env().lockFile(path("missing\\x.lock"), 0, &lock).kind(), ErrorKind::kNotFound);
  makeFolder("folder.lock");
  EXPECT_EQ(env().lockFile(path("folder.lock"), 0, &lock).kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(lock, nullptr);
}

// A thread that ends holding the mutex leaves it abandoned: the next waiter gets it.
TEST_F(NamedMutexLockTest, AMutexLeftByAThreadThatEndedIsAcquired) {
  const std::string lockPath = path("abandoned.lock");
  std::unique_ptr<FileLock> leftBehind;
  std::thread holder([&] { ASSERT_TRUE(env().lockFile(lockPath, 0, &leftBehind)); });
  holder.join();
  ASSERT_NE(leftBehind, nullptr);
  std::unique_ptr<FileLock> mine;
  ASSERT_TRUE(env().lockFile(lockPath, 0, &mine));
  // The ended thread's lock gives back nothing of this thread's.
  leftBehind.reset();
  EXPECT_EQ(lockElsewhere(lockPath, 0).kind(), ErrorKind::kTimedOut);
  mine.reset();
  EXPECT_TRUE(lockElsewhere(lockPath, 0));
}

TEST_F(NamedMutexLockTest, AHeldFoldersLockIsGivenBackAndTakenAgain) {
  makeFolder("logs");
  std::unique_ptr<DirectoryHandle> dir;
  ASSERT_TRUE(env().openDirectory(path("logs"), &dir));
  const std::string name = unique() + ".log.lock";
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(dir->lockFile(name, 0, Access::kOwnerOnly, &lock));
  const PathInfo lockFile = dir->entryInfo(name);
  EXPECT_EQ(lockFile.type, PathType::kFile);
  EXPECT_EQ(lock->info().inode, lockFile.inode);
  EXPECT_TRUE(hasOwnerOnlyRights(lockFile));
  EXPECT_EQ(lockElsewhere(*dir, name, 0).kind(), ErrorKind::kTimedOut);

  lock->unlock();
  lock->unlock();  // once given back, again does nothing
  EXPECT_TRUE(lockElsewhere(*dir, name, 0));
  ASSERT_TRUE(lock->relock(0));
  EXPECT_TRUE(lock->relock(0));  // held already
  EXPECT_EQ(lockElsewhere(*dir, name, 0).kind(), ErrorKind::kTimedOut);

  // While another thread holds it, relocking times out; once it let go, it succeeds.
  lock->unlock();
  {
    Holder holder([&](std::unique_ptr<FileLock>* held) {
      return dir->lockFile(name, 0, Access::kOwnerOnly, held);
    });
    ASSERT_TRUE(holder.taken());
    EXPECT_EQ(lock->relock(10).kind(), ErrorKind::kTimedOut);
  }
  EXPECT_TRUE(lock->relock(0));
}

// The held folder's locks are named by the bare file name, as the Windows build of the
// log names its mutex: the same name in two folders is one lock.
TEST_F(NamedMutexLockTest, AHeldFoldersLockIsNamedByTheFileNameAlone) {
  makeFolder("one");
  makeFolder("two");
  std::unique_ptr<DirectoryHandle> one;
  std::unique_ptr<DirectoryHandle> two;
  ASSERT_TRUE(env().openDirectory(path("one"), &one));
  ASSERT_TRUE(env().openDirectory(path("two"), &two));
  const std::string name = unique() + ".log.lock";
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(one->lockFile(name, 0, Access::kUsual, &lock));
  EXPECT_EQ(lockElsewhere(*two, name, 0).kind(), ErrorKind::kTimedOut);
  EXPECT_TRUE(exists("two/" + name));
}

// A test program's scope keeps its mutexes apart from those of the programs running beside
// it: the same bare name is one lock within a scope, two locks in two scopes, and without a
// scope the names are the product's.
TEST_F(NamedMutexLockTest, AScopeOfItsOwnKeepsAProgramsMutexesApart) {
  makeFolder("held");
  std::unique_ptr<DirectoryHandle> held;
  ASSERT_TRUE(env().openDirectory(path("held"), &held));
  const std::string name = unique() + ".log.lock";
  setMutexNameScopeForTesting("program-a");
  EXPECT_EQ(mutexNameFor(L"Korrin.log.lock"), L"program-a/Korrin.log");
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(held->lockFile(name, 0, Access::kUsual, &lock));
  EXPECT_EQ(lockElsewhere(*held, name, 0).kind(), ErrorKind::kTimedOut);
  setMutexNameScopeForTesting("program-b");
  EXPECT_TRUE(lockElsewhere(*held, name, 0));
  setMutexNameScopeForTesting("");
  EXPECT_TRUE(lockElsewhere(*held, name, 0));
  EXPECT_EQ(mutexNameFor(L"Korrin.log.lock"), L"Korrin.log");
}

}  // namespace
}  // namespace platform::win32
