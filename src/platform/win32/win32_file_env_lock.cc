// Locks between processes in the Win32 Env: the lock file is made (a regular file), then
// the named mutex its path stands for is waited for (win32_named_mutex_lock.h).
#include <windows.h>

#include "platform/win32/win32_file_env.h"
#include "platform/win32/win32_file_open.h"
#include "platform/win32/win32_named_mutex_lock.h"
#include "platform/win32/win32_path_info.h"

namespace platform::win32 {

Status Win32FileEnv::lockFile(const std::string& lockPath, int timeoutMs,
                              std::unique_ptr<FileLock>* lock) {
  std::wstring wide;
  Status status = widePath(lockPath, &wide);
  if (!status) return status;
  ScopedHandle file;
  BY_HANDLE_FILE_INFORMATION info;
  status = openRegularFile(wide, READ_CONTROL, OPEN_ALWAYS, AtLink::kFollow, nullptr, &file, &info);
  if (!status) return status;
  const PathInfo lockFileInfo = pathInfoOf(file.get(), info);
  file.reset();
  return lockNamedMutex(mutexNameFor(wide), timeoutMs, lockFileInfo, lock);
}

}  // namespace platform::win32
