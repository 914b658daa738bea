// DocumentLock: the lock file beside the document, shared by nested requests of one
// thread, and no lock file where there is no folder.
#include "prefs/document_lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/fault_injection_env.h"
#include "prefs_test_support.h"

namespace prefstest {
namespace {

using platform::FaultInjectionEnv;
using prefs::DocumentLock;

class DocumentLockTest : public PrefsTest {
 protected:
  FaultInjectionEnv fault_{&testsupport::baseEnv()};
};

TEST_F(DocumentLockTest, TheLockFileLiesBesideTheDocument) {
  {
    DocumentLock lock(docPath("A.default.prefs"));
    EXPECT_TRUE(lock.held());
  }
  EXPECT_TRUE(sandbox().exists(docRelative("A.default.prefs.lock")));  // it stays
  EXPECT_FALSE(sandbox().exists(docRelative("A.default.prefs")));
}

// A request sent from inside another on the same thread (a host answering a log line)
// shares the lock of its document instead of waiting for itself; other documents lock on
// their own.
TEST_F(DocumentLockTest, NestedLocksOfOneThreadShareADocumentsLock) {
  platform::ScopedEnvOverride use(&fault_);
  DocumentLock outer(docPath("A.default.prefs"));
  ASSERT_TRUE(outer.held());
  {
    DocumentLock inner(docPath("A.default.prefs"));
    EXPECT_TRUE(inner.held());
    DocumentLock other(docPath("B.default.prefs"));
    EXPECT_TRUE(other.held());
  }
  EXPECT_EQ(fault_.callCount(FaultInjectionEnv::Op::kLockFile), 2);  // A once, B once
  // After the nested ones ended, the outer lock is still the one held: another thread
  // (on Windows a lock is its thread's own) cannot take it.
  platform::ErrorKind elsewhere = platform::ErrorKind::kNone;
  std::thread([&] {
    std::unique_ptr<platform::FileLock> lock;
    elsewhere = platform::defaultEnv().lockFile(docPath("A.default.prefs.lock"), 0, &lock).kind();
  }).join();
  EXPECT_EQ(elsewhere, platform::ErrorKind::kTimedOut);
}

TEST_F(DocumentLockTest, ALockKeptElsewhereIsNotHeld) {
  platform::ScopedEnvOverride use(&fault_);
  fault_.failOnce(FaultInjectionEnv::Op::kLockFile, platform::ErrorKind::kTimedOut);
  DocumentLock lock(docPath("A.default.prefs"));
  EXPECT_FALSE(lock.held());
}

TEST_F(DocumentLockTest, WithoutTheFolderNothingIsLockedOrMade) {
  DocumentLock lock(sandbox().path("data/none/A.default.prefs"));
  EXPECT_TRUE(lock.held());
  EXPECT_FALSE(sandbox().exists("data/none"));
}

}  // namespace
}  // namespace prefstest
