// Symbolic links of the Win32 Env: made with CreateSymbolicLinkW, read from their reparse
// data, and resolved with GetFinalPathNameByHandleW.
#include <windows.h>

#include "platform/path.h"
#include "platform/win32/error_win32.h"
#include "platform/win32/file_env_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/link_paths_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// Where the link |link| to |target| leads: a relative target is taken from the link's
// own folder.
std::string targetSeenFrom(const std::string& link, const std::string& target) {
  if (pathRootLength(target) > 0) return target;
  const std::string folder = parentFolder(link);
  return folder.empty() ? target : joinPath(folder, target);
}

}  // namespace

// A link to a folder is made as one (SYMBOLIC_LINK_FLAG_DIRECTORY); a missing target is
// taken for a file. Without the privilege, developer mode lets an unprivileged user make
// links; a system that knows no such flag is asked again without it. A call that answers
// success without a link there (as some emulations do) has made none.
Status Win32FileEnv::createSymlink(const std::string& target, const std::string& link) {
  std::wstring targetPath;
  std::wstring linkPath;
  std::wstring leadsTo;
  Status status = widePath(target, &targetPath);
  if (status) status = widePath(link, &linkPath);
  if (status) status = widePath(targetSeenFrom(link, target), &leadsTo);
  if (!status) return status;
  const DWORD targetAttributes = ::GetFileAttributesW(leadsTo.c_str());
  DWORD flags = targetAttributes != INVALID_FILE_ATTRIBUTES &&
                        (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                    ? SYMBOLIC_LINK_FLAG_DIRECTORY
                    : 0;
  if (!::CreateSymbolicLinkW(linkPath.c_str(), targetPath.c_str(),
                             flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    if (::GetLastError() != ERROR_INVALID_PARAMETER ||
        !::CreateSymbolicLinkW(linkPath.c_str(), targetPath.c_str(), flags)) {
      return lastWin32Error();
    }
  }
  const DWORD made = ::GetFileAttributesW(linkPath.c_str());
  if (made == INVALID_FILE_ATTRIBUTES || (made & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return win32Error(ERROR_NOT_SUPPORTED);
  }
  return Status::ok();
}

Status Win32FileEnv::realPath(const std::string& path, std::string* resolved) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  OpenRequest request;
  request.access = FILE_READ_ATTRIBUTES;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS;
  ScopedHandle item;
  status = openHandle(wide, request, &item);
  if (!status) return status;
  std::wstring finalPath;
  status = finalPathOf(item.get(), &finalPath);
  if (!status) return status;
  *resolved = toUtf8(finalPath);
  return Status::ok();
}

// The target as the link holds it; a reparse point of another kind (one that is no link
// or junction) answers where it leads.
Status Win32FileEnv::readLink(const std::string& path, std::string* target) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  OpenRequest request;
  request.access = FILE_READ_ATTRIBUTES;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  ScopedHandle link;
  status = openHandle(wide, request, &link);
  if (!status) return status;
  std::wstring text;
  status = reparseTargetOf(link.get(), &text);
  if (status.kind() == ErrorKind::kUnsupported) return realPath(path, target);
  if (!status) return status;
  *target = toUtf8(text);
  return Status::ok();
}

}  // namespace platform::win32
