#pragma once
// VaultLocationLock: the vault key lock and the cross-process lock of the local vault
// folder, held together while the location is decided and the file moved, so that neither
// another thread nor another process sees the file half moved.
#include <memory>
#include <mutex>

#include "brumeutils/strings.h"
#include "platform/env.h"

// "ksm.db.lock" beside the local vault file, owner-only.
constexpr char kLocationLockName[] = "ksm.db.lock";
// How long another process's move may keep us waiting.
constexpr int kLocationLockTimeoutMs = 5000;

class VaultLocationLock {
 public:
  // Takes vaultKeyLock(), then makes |localVaultFolder| (owner-only) when missing and
  // waits for its lock file. Logs a lock that cannot be had.
  explicit VaultLocationLock(const String& localVaultFolder);
  VaultLocationLock(const VaultLocationLock&) = delete;
  VaultLocationLock& operator=(const VaultLocationLock&) = delete;

  // True when the cross-process lock is held (vaultKeyLock() always is).
  bool held() const { return fileLock_ != nullptr; }

 private:
  std::lock_guard<std::recursive_mutex> keyLock_;
  std::unique_ptr<platform::FileLock> fileLock_;  // null when not held
};
