// Locks between processes in the Win32 Env: the lock file is made (a regular file, the
// current user's alone from its making, never opened through a link), then the named
// mutex its path stands for is waited for (named_mutex_lock_win32.h).
#include <windows.h>

#include "platform/win32/file_env_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/named_mutex_lock_win32.h"
#include "platform/win32/path_info_win32.h"
#include "platform/win32/security_win32.h"

namespace platform::win32 {

Status Win32FileEnv::lockFile(const std::string& lockPath, int timeoutMs,
                              std::unique_ptr<FileLock>* lock) {
  std::wstring wide;
  Status status = widePath(lockPath, &wide);
  if (!status) return status;
  CreationSecurity security;
  status = security.forAccess(Access::kOwnerOnly, false);
  if (!status) return status;
  ScopedHandle file;
  BY_HANDLE_FILE_INFORMATION info;
  status = openRegularFile(wide, READ_CONTROL, OPEN_ALWAYS, AtLink::kRefuse, security.attributes(),
                           &file, &info);
  if (!status) return status;
  const PathInfo lockFileInfo = pathInfoOf(file.get(), info);
  file.reset();
  return lockNamedMutex(mutexNameFor(wide), timeoutMs, lockFileInfo, lock);
}

}  // namespace platform::win32
