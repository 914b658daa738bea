// The folders of the Win32 Env, and renaming and removing what is in them: items are
// removed themselves (a link, never what it points at), and a folder is flushed or held
// through a handle of its own.
#include <windows.h>

#include "platform/directory_handle.h"
#include "platform/win32/directory_handle_win32.h"
#include "platform/win32/error_win32.h"
#include "platform/win32/file_env_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/security_win32.h"

namespace platform::win32 {
namespace {

// Opens the folder at |path| (links followed) with |access|; anything else is
// kNotADirectory.
Status openFolder(const std::wstring& path, DWORD access, ScopedHandle* folder) {
  OpenRequest request;
  request.access = access | FILE_READ_ATTRIBUTES;
  request.optionalAccess = 0;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS;
  ScopedHandle opened;
  const Status status = openHandle(path, request, &opened);
  if (!status) return status;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(opened.get(), &info)) return lastWin32Error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return win32Error(ERROR_DIRECTORY);
  *folder = std::move(opened);
  return Status::ok();
}

// A file that is open (in any process, shared or not) cannot be replaced on Windows, where
// POSIX replaces it at once; those who open a document or a log open it to read or write it
// and close it again, so a replacement waits for them: tried again every 2 ms, for 1 s.
constexpr int kReplaceAttempts = 500;
constexpr DWORD kReplacePauseMillis = 2;

// True when the move failed only because |to| is a file someone holds open: not a folder,
// not read-only, which are refused for good.
bool targetHeldOpen(DWORD error, const std::wstring& to) {
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

}  // namespace

// Replaces a file at |to|; WRITE_THROUGH returns once the move is on the disk.
Status Win32FileEnv::rename(const std::string& from, const std::string& to) {
  std::wstring fromPath;
  std::wstring toPath;
  Status status = widePath(from, &fromPath);
  if (status) status = widePath(to, &toPath);
  if (!status) return status;
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(fromPath.c_str(), toPath.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Status::ok();
    }
    const DWORD error = ::GetLastError();
    if (attempt == kReplaceAttempts || !targetHeldOpen(error, toPath)) return win32Error(error);
    ::Sleep(kReplacePauseMillis);
  }
}

Status Win32FileEnv::removeFile(const std::string& path) {
  std::wstring wide;
  const Status status = widePath(path, &wide);
  return status ? removeEntry(wide, Removal::kFileOrLink) : status;
}

Status Win32FileEnv::removeDirectory(const std::string& path) {
  std::wstring wide;
  const Status status = widePath(path, &wide);
  return status ? removeEntry(wide, Removal::kEmptyFolder) : status;
}

Status Win32FileEnv::createDirectory(const std::string& path, Access access) {
  std::wstring wide;
  CreationSecurity security;
  Status status = widePath(path, &wide);
  if (status) status = security.forAccess(access, true);
  if (!status) return status;
  return ::CreateDirectoryW(wide.c_str(), security.attributes()) ? Status::ok() : lastWin32Error();
}

Status Win32FileEnv::listDirectory(const std::string& path, std::vector<std::string>* names) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  ScopedHandle folder;
  status = openFolder(wide, FILE_LIST_DIRECTORY | SYNCHRONIZE, &folder);
  return status ? listFolder(folder.get(), names) : status;
}

// FlushFileBuffers on the folder's own handle, which must be one that may write.
Status Win32FileEnv::syncDirectory(const std::string& path) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  ScopedHandle folder;
  status = openFolder(wide, GENERIC_WRITE, &folder);
  if (!status) return status;
  return ::FlushFileBuffers(folder.get()) ? Status::ok() : lastWin32Error();
}

Status Win32FileEnv::openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) {
  std::wstring wide;
  const Status status = widePath(path, &wide);
  return status ? holdFolder(wide, AtLink::kFollow, dir) : status;
}

}  // namespace platform::win32
