#include "prefs/document_lock.h"

namespace prefs {
namespace {

constexpr char kLockSuffix[] = ".lock";
// How long another process's change may keep a request waiting. A change takes a few
// milliseconds (two syncs), so only a process stuck while holding it makes this run out.
constexpr int kLockTimeoutMs = 5000;

// The locks this thread holds, innermost first (each one points to the next).
thread_local DocumentLock* t_innermost = nullptr;

}  // namespace

DocumentLock::DocumentLock(const String& documentPath)
    : lockPath_(documentPath + kLockSuffix), outer_(t_innermost) {
  t_innermost = this;
  for (DocumentLock* lock = outer_; lock != nullptr; lock = lock->outer_) {
    if (lock->lockPath_ == lockPath_ && lock->held_) {
      held_ = true;  // shared with an outer request of this thread
      return;
    }
  }
  const platform::Status status = platform::env().lockFile(lockPath_, kLockTimeoutMs, &fileLock_);
  held_ = status.isOk() || status.kind() == platform::ErrorKind::kNotFound ||
          status.kind() == platform::ErrorKind::kNotADirectory;
}

DocumentLock::~DocumentLock() {
  fileLock_.reset();
  t_innermost = outer_;
}

}  // namespace prefs
