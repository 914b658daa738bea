#include "platform/win32/named_mutex_lock_win32.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include <mutex>

#include "platform/win32/error_win32.h"
#include "platform/win32/mutex_scope_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kLockSuffix[] = L".lock";
// Mutex names are at most MAX_PATH characters.
constexpr size_t kMostNameChars = MAX_PATH - 1;
// What a name too long keeps of its end, after the digest.
constexpr size_t kKeptTailChars = 200;
constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t digestOf(const std::wstring& text) {
  uint64_t hash = kFnvOffsetBasis;
  for (wchar_t c : text) {
    hash = (hash ^ (static_cast<uint16_t>(c) & 0xff)) * kFnvPrime;
    hash = (hash ^ (static_cast<uint16_t>(c) >> 8)) * kFnvPrime;
  }
  return hash;
}

// Waits for |mutex| up to |timeoutMs|; WAIT_ABANDONED (its holder ended) is acquired.
Status waitFor(HANDLE mutex, int timeoutMs) {
  switch (::WaitForSingleObject(mutex, static_cast<DWORD>(std::max(timeoutMs, 0)))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      return Status::ok();
    case WAIT_TIMEOUT:
      return win32Error(WAIT_TIMEOUT);
    default:
      return lastWin32Error();
  }
}

// CreateMutexW, or OpenMutexW when another user made it and this one may not create it.
Status openMutex(const std::wstring& name, ScopedHandle* mutex) {
  HANDLE handle = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (handle == nullptr && ::GetLastError() == ERROR_ACCESS_DENIED) {
    handle = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
  }
  if (handle == nullptr) return lastWin32Error();
  mutex->reset(handle);
  return Status::ok();
}

struct MutexNameScope {
  std::mutex mu;
  std::wstring scope;  // GUARDED_BY(mu)
};

MutexNameScope& mutexNameScope() {
  static MutexNameScope* scope = new MutexNameScope();
  return *scope;
}

std::wstring scopeOfMutexNames() {
  MutexNameScope& names = mutexNameScope();
  std::lock_guard<std::mutex> lock(names.mu);
  return names.scope;
}

}  // namespace

void setMutexNameScopeForTesting(const std::string& scope) {
  std::wstring wide;
  if (!toWide(scope, &wide)) wide.clear();
  MutexNameScope& names = mutexNameScope();
  std::lock_guard<std::mutex> lock(names.mu);
  names.scope = wide;
}

std::wstring mutexNameFor(const std::wstring& lockName) {
  std::wstring name = scopeOfMutexNames();
  name = name.empty() ? lockName : name + L"\\" + lockName;
  const size_t suffix = std::wcslen(kLockSuffix);
  if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kLockSuffix) == 0) {
    name.resize(name.size() - suffix);
  }
  std::replace(name.begin(), name.end(), L'\\', L'/');
  if (name.size() <= kMostNameChars) return name;
  wchar_t digest[17];
  std::swprintf(digest, 17, L"%016llx", static_cast<unsigned long long>(digestOf(name)));
  return digest + name.substr(name.size() - kKeptTailChars);
}

Status lockNamedMutex(const std::wstring& name, int timeoutMs, const PathInfo& lockFile,
                      std::unique_ptr<FileLock>* lock) {
  ScopedHandle mutex;
  Status status = openMutex(name, &mutex);
  if (status) status = waitFor(mutex.get(), timeoutMs);
  if (!status) return status;
  *lock = std::make_unique<NamedMutexLock>(std::move(mutex), lockFile);
  return Status::ok();
}

NamedMutexLock::NamedMutexLock(ScopedHandle mutex, const PathInfo& lockFile)
    : mutex_(std::move(mutex)), lockFile_(lockFile), holder_(::GetCurrentThreadId()) {}

void NamedMutexLock::unlock() {
  if (!held_ || holder_ != ::GetCurrentThreadId()) return;
  ::ReleaseMutex(mutex_.get());
  held_ = false;
}

Status NamedMutexLock::relock(int timeoutMs) {
  if (held_) return Status::ok();
  const Status status = waitFor(mutex_.get(), timeoutMs);
  if (!status) return status;
  held_ = true;
  holder_ = ::GetCurrentThreadId();
  return Status::ok();
}

}  // namespace platform::win32
