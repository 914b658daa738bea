#pragma once
// Locks between processes as named mutexes: a lock file "<name>.lock" stands for the
// mutex "<name>", the name the Windows build of the log has always used for its mutex
// ("Korrin.log.lock" is the mutex "Korrin.log"). The lock file is still made, so that a
// folder looks the same on every system; the mutex is what excludes. Private to
// src/platform/win32/.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/win32/handle_win32.h"

namespace platform::win32 {

// The mutex name of the lock file |lockName| (a path or a bare name): a final ".lock"
// taken away, and every "\" (which a mutex name may not hold) given as "/". A name longer
// than a mutex name may be is its last part and a digest of the whole.
std::wstring mutexNameFor(const std::wstring& lockName);

// Creates or opens the mutex |name| and waits for it up to |timeoutMs|: kTimedOut when
// another thread or process keeps it. A mutex its holder left by ending is taken as
// acquired (WAIT_ABANDONED). |lockFile| is what FileLock::info tells.
Status lockNamedMutex(const std::wstring& name, int timeoutMs, const PathInfo& lockFile,
                      std::unique_ptr<FileLock>* lock);

// A held named mutex. A mutex belongs to the thread that took it: unlock, relock and the
// destructor give it back only on that thread (callers pair them on one thread); on any
// other, the mutex stays held until its thread ends.
class NamedMutexLock final : public FileLock {
 public:
  // |mutex| is held by the calling thread.
  NamedMutexLock(ScopedHandle mutex, const PathInfo& lockFile);
  ~NamedMutexLock() override { unlock(); }
  void unlock() override;
  Status relock(int timeoutMs) override;
  PathInfo info() const override { return lockFile_; }

 private:
  ScopedHandle mutex_;
  PathInfo lockFile_;
  DWORD holder_;  // the thread that holds it
  bool held_ = true;
};

}  // namespace platform::win32
