// The files of the Win32 Env: looking at, reading, writing, copying, emptying and flushing
// them. Every file is opened shared (others may read, write, rename and delete it), and
// only a regular file is read or written: a device or a pipe is kInvalidArgument, a folder
// kIsADirectory.
#include <windows.h>

#include <atomic>

#include "platform/temporary_files.h"
#include "platform/win32/error_win32.h"
#include "platform/win32/file_env_win32.h"
#include "platform/win32/file_handles_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/path_info_win32.h"
#include "platform/win32/security_win32.h"

namespace platform::win32 {
namespace {

// Tries of a name for a copy's new file that another one may have taken.
constexpr int kCopyNameAttempts = 16;

Status tooLarge() { return win32Error(ERROR_FILE_TOO_LARGE); }

// Gives |target| the read-only attribute when |source| has it.
Status giveReadOnlyOf(const BY_HANDLE_FILE_INFORMATION& sourceInfo, HANDLE target,
                      const BY_HANDLE_FILE_INFORMATION& targetInfo) {
  if ((sourceInfo.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0) return Status::ok();
  FILE_BASIC_INFO basic{};
  basic.FileAttributes =
      (targetInfo.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_READONLY;
  return ::SetFileInformationByHandle(target, FileBasicInfo, &basic, sizeof(basic))
             ? Status::ok()
             : lastWin32Error();
}

// Whether |path| names the file |source| is (also through a link or another hard link).
bool namesFile(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& source) {
  OpenRequest request;
  request.access = FILE_READ_ATTRIBUTES;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS;
  ScopedHandle item;
  BY_HANDLE_FILE_INFORMATION info;
  return openHandle(path, request, &item) && ::GetFileInformationByHandle(item.get(), &info) &&
         sameFile(info, source);
}

// The regular file at |path| (a link followed), opened to write: to empty or flush it.
Status openExistingToWrite(const std::string& path, ScopedHandle* file) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  BY_HANDLE_FILE_INFORMATION info;
  return openRegularFile(wide, GENERIC_WRITE, OPEN_EXISTING, AtLink::kFollow, nullptr, file, &info);
}

}  // namespace

PathInfo Win32FileEnv::pathInfo(const std::string& path) {
  std::wstring wide;
  if (!widePath(path, &wide)) return PathInfo();  // no item can have that name
  return pathInfoAt(wide);
}

// One open; the size from the open file, a buffer of that size and one byte, reads until
// the end. A whole read takes one byte past kWholeFileMaxBytes, so that a file that grew
// over the limit is seen and refused.
Status Win32FileEnv::readFile(const std::string& path, std::string* data,
                              std::optional<uint64_t> maxBytes) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  ScopedHandle file;
  BY_HANDLE_FILE_INFORMATION info;
  status =
      openRegularFile(wide, GENERIC_READ, OPEN_EXISTING, AtLink::kFollow, nullptr, &file, &info);
  if (!status) return status;
  if (!maxBytes && fileSizeOf(info) > kWholeFileMaxBytes) return tooLarge();
  const uint64_t limit = maxBytes ? *maxBytes : kWholeFileMaxBytes + 1;
  std::string read;
  status = readUpTo(file.get(), limit, fileSizeOf(info) + 1, &read);
  if (!status) return status;
  if (!maxBytes && read.size() > kWholeFileMaxBytes) return tooLarge();
  *data = std::move(read);
  return Status::ok();
}

Status Win32FileEnv::openRandomAccess(const std::string& path,
                                      std::unique_ptr<RandomAccessFile>* file) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  ScopedHandle opened;
  BY_HANDLE_FILE_INFORMATION info;
  status =
      openRegularFile(wide, GENERIC_READ, OPEN_EXISTING, AtLink::kFollow, nullptr, &opened, &info);
  if (!status) return status;
  *file = std::make_unique<Win32RandomAccessFile>(std::move(opened));
  return Status::ok();
}

Status Win32FileEnv::openWritable(const std::string& path, OpenMode mode,
                                  std::unique_ptr<WritableFile>* file, Access access) {
  std::wstring wide;
  CreationSecurity security;
  Status status = widePath(path, &wide);
  if (status) status = security.forAccess(access, false);
  if (!status) return status;
  PathInfo opened;
  return openWritableFile(wide, mode, security.attributes(), AtLink::kFollow, file, &opened);
}

// Copies the bytes, the DACL and the read-only attribute into a new file beside |to|,
// made with the source's DACL (the current user's alone when that cannot be read) and
// never through a link, then moved over |to|: the bytes are never in a file that more
// users may open than the source, nor in the file |to| was. A copy onto the source itself
// is refused before anything is made; a failed copy leaves |to| as it was.
Status Win32FileEnv::copyFile(const std::string& from, const std::string& to) {
  // 1. The source, a regular file.
  std::wstring fromPath;
  std::wstring toPath;
  Status status = widePath(from, &fromPath);
  if (status) status = widePath(to, &toPath);
  if (!status) return status;
  ScopedHandle source;
  BY_HANDLE_FILE_INFORMATION sourceInfo;
  status = openRegularFile(fromPath, GENERIC_READ | READ_CONTROL, OPEN_EXISTING, AtLink::kFollow,
                           nullptr, &source, &sourceInfo);
  if (!status) return status;
  // 2. Never onto itself, nor over a folder.
  if (namesFile(toPath, sourceInfo)) return win32Error(ERROR_INVALID_PARAMETER);
  if (pathInfoAt(toPath).type == PathType::kDirectory) return folderRefused();
  // 3. The new file, made with the source's rights.
  ItemSecurity sourceSecurity;
  CreationSecurity security;
  status = sourceSecurity.read(source.get());
  status = status ? security.like(sourceSecurity) : security.forAccess(Access::kOwnerOnly, false);
  if (!status) return status;
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  ScopedHandle target;
  BY_HANDLE_FILE_INFORMATION targetInfo;
  for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
    temporary = temporaryPath(to, ::GetCurrentProcessId(), counter.fetch_add(1));
    std::wstring wide;
    status = widePath(temporary, &wide);
    if (status) {
      status = openRegularFile(wide, GENERIC_WRITE | DELETE, CREATE_NEW, AtLink::kRefuse,
                               security.attributes(), &target, &targetInfo);
    }
    if (status || status.kind() != ErrorKind::kAlreadyExists) break;
  }
  if (!status) return status;
  // 4. Its bytes and its attribute; any failure takes it away.
  status = copyContents(source.get(), target.get());
  if (status) status = giveReadOnlyOf(sourceInfo, target.get(), targetInfo);
  if (!status) deleteOnClose(target.get());
  if (!::CloseHandle(target.release()) && status) status = lastWin32Error();
  if (!status) return status;
  // 5. In place of |to|.
  status = rename(temporary, to);
  if (!status) {
    setReadOnly(temporary, false);
    removeFile(temporary);
  }
  return status;
}

Status Win32FileEnv::truncateFile(const std::string& path) {
  ScopedHandle file;
  const Status status = openExistingToWrite(path, &file);
  if (!status) return status;
  return ::SetEndOfFile(file.get()) ? Status::ok() : lastWin32Error();
}

// FlushFileBuffers takes a handle that may write.
Status Win32FileEnv::syncFile(const std::string& path) {
  ScopedHandle file;
  const Status status = openExistingToWrite(path, &file);
  if (!status) return status;
  return ::FlushFileBuffers(file.get()) ? Status::ok() : lastWin32Error();
}

}  // namespace platform::win32
