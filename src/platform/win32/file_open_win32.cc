#include "platform/win32/file_open_win32.h"

#include "platform/win32/error_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool isFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

}  // namespace

Status widePath(const std::string& path, std::wstring* wide) {
  if (!toWide(path, wide)) return win32Error(ERROR_INVALID_NAME);
  for (wchar_t& c : *wide) {
    if (c == L'/') c = L'\\';
  }
  return Status::ok();
}

std::wstring joinWide(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
  return path + name;
}

Status openHandle(const std::wstring& path, const OpenRequest& request, ScopedHandle* handle) {
  DWORD access = request.access;
  while (true) {
    const HANDLE opened = ::CreateFileW(path.c_str(), access, request.share, request.security,
                                        request.disposition, request.flags, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
      handle->reset(opened);
      return Status::ok();
    }
    const DWORD error = ::GetLastError();
    const DWORD optional = access & request.optionalAccess;
    if (error != ERROR_ACCESS_DENIED || optional == 0) return win32Error(error);
    access &= ~optional;
  }
}

Status linkRefused() { return win32Error(ERROR_CANT_RESOLVE_FILENAME); }

Status folderRefused() {
  return Status::error(ErrorKind::kIsADirectory, errorCodeFor(ErrorKind::kIsADirectory));
}

Status whyRefused(const std::wstring& path, AtLink links, Status status) {
  if (status.code() != ERROR_ACCESS_DENIED) return status;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return status;
  if (links == AtLink::kRefuse && isLink(attributes)) return linkRefused();
  return isFolder(attributes) ? folderRefused() : status;
}

Status requireRegularFile(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return win32Error(ERROR_INVALID_PARAMETER);
  if (!::GetFileInformationByHandle(file, info)) return lastWin32Error();
  if (isLink(info->dwFileAttributes)) return linkRefused();
  if (isFolder(info->dwFileAttributes)) return folderRefused();
  return Status::ok();
}

Status openRegularFile(const std::wstring& path, DWORD access, DWORD disposition, AtLink links,
                       SECURITY_ATTRIBUTES* security, ScopedHandle* file,
                       BY_HANDLE_FILE_INFORMATION* info) {
  OpenRequest request;
  request.access = access | FILE_READ_ATTRIBUTES;
  request.disposition = disposition;
  request.flags = links == AtLink::kRefuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  request.security = security;
  ScopedHandle opened;
  Status status = openHandle(path, request, &opened);
  if (!status) return whyRefused(path, links, status);
  status = requireRegularFile(opened.get(), info);
  if (!status) return status;
  *file = std::move(opened);
  return Status::ok();
}

Status deleteOnClose(HANDLE item) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(item, FileDispositionInfo, &disposition, sizeof(disposition))
             ? Status::ok()
             : lastWin32Error();
}

// The item is opened itself (never through a link) and looked at through the handle, so
// that what is checked is what goes.
Status removeEntry(const std::wstring& path, Removal what) {
  OpenRequest request;
  request.access = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  request.optionalAccess = 0;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  ScopedHandle item;
  Status status = openHandle(path, request, &item);
  if (!status) return status;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(item.get(), &info)) return lastWin32Error();
  const DWORD attributes = info.dwFileAttributes;
  if (what == Removal::kFileOrLink && isFolder(attributes) && !isLink(attributes)) {
    return folderRefused();
  }
  if (what == Removal::kEmptyFolder && (!isFolder(attributes) || isLink(attributes))) {
    return win32Error(ERROR_DIRECTORY);
  }
  return deleteOnClose(item.get());
}

}  // namespace platform::win32
