#pragma once
// DocumentLock: the lock that makes a change of one preference document (read, change,
// rename of the new copy) whole across processes, so that no process writes over a change
// another one has just answered "Success" for. It is the platform's file lock on
// "<document>.lock" beside the document, held for the object's life; the lock file stays.
// Reads take no lock: the rename that puts a new document in place is atomic.
//
// On one thread the lock is re-entrant: a request that a host sends from inside a log
// callback, while this thread holds the lock of the same document, shares it instead of
// waiting for itself.
#include <memory>

#include "brumeutils/strings.h"
#include "platform/env.h"

namespace prefs {

class DocumentLock {
 public:
  // Waits for the lock of the document at |documentPath| (UTF-8). A folder that does not
  // exist holds no document to protect: then nothing is locked, and held() is true.
  explicit DocumentLock(const String& documentPath);
  ~DocumentLock();
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

  // False when the lock could not be had (another process kept it past the wait, or the
  // lock file cannot be made); the change must not go on.
  bool held() const { return held_; }

 private:
  const String lockPath_;
  std::unique_ptr<platform::FileLock> fileLock_;  // null when shared or not needed
  bool held_ = false;
  DocumentLock* outer_;  // the next lock this thread holds, or null
};

}  // namespace prefs
