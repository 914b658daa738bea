#include "platform/win32/directory_handle_win32.h"

#include <cstdint>
#include <vector>

#include "platform/win32/error_win32.h"
#include "platform/win32/file_handles_win32.h"
#include "platform/win32/link_paths_win32.h"
#include "platform/win32/named_mutex_lock_win32.h"
#include "platform/win32/path_info_win32.h"
#include "platform/win32/security_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// The held folder: listed, looked at and given rights through the handle; others may read
// and write in it, but not rename or delete it while it is held.
constexpr DWORD kHeldAccess =
    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE | READ_CONTROL | WRITE_DAC;
constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr size_t kListBufferBytes = 64 * 1024;

// One entry of the folder, never a path: not ".", "..", no separator, no ":" (which names
// a stream of an entry), and no final "." or " ", which Win32 drops, so that the name
// would stand for another entry.
bool isEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  return name.back() != '.' && name.back() != ' ';
}

class Win32DirectoryHandle final : public DirectoryHandle {
 public:
  // |folder| is open with kHeldAccess (WRITE_DAC when it could be had); |path| is where it is.
  Win32DirectoryHandle(ScopedHandle folder, std::wstring path)
      : folder_(std::move(folder)), path_(std::move(path)) {}

  PathInfo info() override { return pathInfoOf(folder_.get()); }

  Status makeOwnerOnly() override { return makeItemOwnerOnly(folder_.get(), true); }

  PathInfo entryInfo(const std::string& name) override {
    std::wstring path;
    if (!entryPath(name, &path)) return PathInfo();
    return pathInfoAt(path);
  }

  Status openDirectory(const std::string& name, std::unique_ptr<DirectoryHandle>* dir) override {
    std::wstring path;
    const Status status = entryPath(name, &path);
    return status ? holdFolder(path, AtLink::kRefuse, dir) : status;
  }

  Status createDirectory(const std::string& name, Access access) override {
    std::wstring path;
    CreationSecurity security;
    Status status = entryPath(name, &path);
    if (status) status = security.forAccess(access, true);
    if (!status) return status;
    return ::CreateDirectoryW(path.c_str(), security.attributes()) ? Status::ok()
                                                                   : lastWin32Error();
  }

  Status openWritable(const std::string& name, OpenMode mode, Access access,
                      std::unique_ptr<WritableFile>* file, PathInfo* opened) override {
    std::wstring path;
    CreationSecurity security;
    Status status = entryPath(name, &path);
    if (status) status = security.forAccess(access, false);
    if (!status) return status;
    return openWritableFile(path, mode, security.attributes(), AtLink::kRefuse, file, opened);
  }

  Status openRandomAccess(const std::string& name, std::unique_ptr<RandomAccessFile>* file,
                          PathInfo* opened) override {
    std::wstring path;
    Status status = entryPath(name, &path);
    if (!status) return status;
    ScopedHandle handle;
    BY_HANDLE_FILE_INFORMATION info;
    status = openRegularFile(path, GENERIC_READ, OPEN_EXISTING, AtLink::kRefuse, nullptr, &handle,
                             &info);
    if (!status) return status;
    *opened = pathInfoOf(handle.get(), info);
    *file = std::make_unique<Win32RandomAccessFile>(std::move(handle));
    return Status::ok();
  }

  Status readFile(const std::string& name, std::string* data, uint64_t maxBytes) override {
    std::wstring path;
    Status status = entryPath(name, &path);
    if (!status) return status;
    ScopedHandle file;
    BY_HANDLE_FILE_INFORMATION info;
    status =
        openRegularFile(path, GENERIC_READ, OPEN_EXISTING, AtLink::kRefuse, nullptr, &file, &info);
    if (!status) return status;
    return readUpTo(file.get(), maxBytes, fileSizeOf(info) + 1, data);
  }

  // The lock file is made (and must be a regular file), then the mutex named after it is
  // waited for.
  Status lockFile(const std::string& name, int timeoutMs, Access access,
                  std::unique_ptr<FileLock>* lock) override {
    std::wstring path;
    CreationSecurity security;
    Status status = entryPath(name, &path);
    if (status) status = security.forAccess(access, false);
    if (!status) return status;
    ScopedHandle file;
    BY_HANDLE_FILE_INFORMATION info;
    status = openRegularFile(path, READ_CONTROL, OPEN_ALWAYS, AtLink::kRefuse,
                             security.attributes(), &file, &info);
    if (!status) return status;
    const PathInfo lockFile = pathInfoOf(file.get(), info);
    file.reset();
    std::wstring wideName;
    widePath(name, &wideName);
    return lockNamedMutex(mutexNameFor(wideName), timeoutMs, lockFile, lock);
  }

  // MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces, and renames a link
  // itself.
  Status rename(const std::string& from, const std::string& to) override {
    std::wstring fromPath;
    std::wstring toPath;
    Status status = entryPath(from, &fromPath);
    if (status) status = entryPath(to, &toPath);
    if (!status) return status;
    return ::MoveFileExW(fromPath.c_str(), toPath.c_str(), 0) ? Status::ok() : lastWin32Error();
  }

  Status removeFile(const std::string& name) override {
    std::wstring path;
    const Status status = entryPath(name, &path);
    return status ? removeEntry(path, Removal::kFileOrLink) : status;
  }

  Status copyFile(const std::string& from, const std::string& to, Access access) override {
    // 1. The source, a regular file, and the new file, never replacing one.
    std::wstring fromPath;
    std::wstring toPath;
    CreationSecurity security;
    Status status = entryPath(from, &fromPath);
    if (status) status = entryPath(to, &toPath);
    if (status) status = security.forAccess(access, false);
    if (!status) return status;
    ScopedHandle source;
    BY_HANDLE_FILE_INFORMATION sourceInfo;
    status = openRegularFile(fromPath, GENERIC_READ, OPEN_EXISTING, AtLink::kRefuse, nullptr,
                             &source, &sourceInfo);
    if (!status) return status;
    OpenRequest request;
    request.access = GENERIC_WRITE | DELETE;
    request.optionalAccess = 0;
    request.disposition = CREATE_NEW;
    request.flags = FILE_FLAG_OPEN_REPARSE_POINT;
    request.security = security.attributes();
    ScopedHandle target;
    status = openHandle(toPath, request, &target);
    if (!status) return status;
    // 2. The bytes; a copy that fails goes.
    status = copyContents(source.get(), target.get());
    if (!status) deleteOnClose(target.get());
    return status;
  }

  Status list(std::vector<std::string>* names) override { return listFolder(folder_.get(), names); }

 private:
  // The path of the entry |name|; kInvalidArgument for anything but one entry's name.
  Status entryPath(const std::string& name, std::wstring* path) const {
    std::wstring wide;
    if (!isEntryName(name) || !widePath(name, &wide)) return win32Error(ERROR_INVALID_NAME);
    *path = joinWide(path_, wide);
    return Status::ok();
  }

  ScopedHandle folder_;
  std::wstring path_;
};

}  // namespace

Status holdFolder(const std::wstring& path, AtLink links, std::unique_ptr<DirectoryHandle>* dir) {
  OpenRequest request;
  request.access = kHeldAccess;
  // Without the right to change its rights the folder is still held; makeOwnerOnly then
  // fails as it must.
  request.optionalAccess = WRITE_DAC;
  request.share = kHeldShare;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (links == AtLink::kRefuse) request.flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  ScopedHandle folder;
  Status status = openHandle(path, request, &folder);
  if (!status) return status;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(folder.get(), &info)) return lastWin32Error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return linkRefused();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return win32Error(ERROR_DIRECTORY);
  // A folder reached through links is known by where it really is, so that its entries
  // are reached without them.
  std::wstring heldPath = path;
  if (links == AtLink::kFollow) {
    std::wstring finalPath;
    if (finalPathOf(folder.get(), &finalPath)) heldPath = finalPath;
  }
  *dir = std::make_unique<Win32DirectoryHandle>(std::move(folder), std::move(heldPath));
  return Status::ok();
}

Status listFolder(HANDLE folder, std::vector<std::string>* names) {
  // 8-byte aligned, as the entries are.
  std::vector<uint64_t> buffer(kListBufferBytes / sizeof(uint64_t));
  std::vector<std::string> result;
  FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
  while (::GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                        static_cast<DWORD>(kListBufferBytes))) {
    kind = FileFullDirectoryInfo;
    const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
    while (true) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") result.push_back(toUtf8(name));
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const DWORD error = ::GetLastError();
  // A folder without even "." and ".." (a drive's root) answers "no file" at once.
  if (error != ERROR_NO_MORE_FILES && error != ERROR_FILE_NOT_FOUND) return win32Error(error);
  *names = std::move(result);
  return Status::ok();
}

}  // namespace platform::win32
