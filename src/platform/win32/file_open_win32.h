#pragma once
// Opening files and folders by path, the one way every call of the Win32 backend does it:
// UTF-8 paths checked before any call, files shared so that others may read, write,
// rename and delete them (as on Linux), links at the last element followed or refused,
// and only regular files where a file is read or written. Private to src/platform/win32/.
#include <windows.h>

#include <string>

#include "platform/env.h"
#include "platform/win32/handle_win32.h"

namespace platform::win32 {

// Others may read, write, rename and delete an open file, as on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a call does with a reparse point (a symbolic link) at the path's last element.
enum class AtLink {
  kFollow,  // opens what it points at, as open(2) does
  kRefuse,  // opens the link itself (FILE_FLAG_OPEN_REPARSE_POINT) and refuses it
};

// |path| as the UTF-16 text of the Win32 calls, "/" given as "\" (no name holds a "/");
// kInvalidArgument when it is not UTF-8.
Status widePath(const std::string& path, std::wstring* wide);
// Joins a folder and an entry name with one "\".
std::wstring joinWide(const std::wstring& folder, const std::wstring& name);

struct OpenRequest {
  DWORD access = 0;
  // Rights of |access| that the call can do without: when the open is refused, it is
  // tried once more without them (READ_CONTROL, which only tells who may use the item).
  DWORD optionalAccess = READ_CONTROL;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = 0;
  DWORD share = kShareAll;
  SECURITY_ATTRIBUTES* security = nullptr;  // for an item the open creates
};
// CreateFileW; on failure *handle is left as it was.
Status openHandle(const std::wstring& path, const OpenRequest& request, ScopedHandle* handle);

// The refusal of a link where none is followed (what ELOOP is on Linux).
Status linkRefused();
// The refusal of a folder where a file is opened.
Status folderRefused();
// What a refused open of the file |path| means: an ACCESS_DENIED for a folder (or for a
// link, with kRefuse) is told as such; anything else is |status| itself.
Status whyRefused(const std::wstring& path, AtLink links, Status status);

// The size of the file that |info| describes.
inline uint64_t fileSizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// Opens |path| as an existing or, by |disposition|, new regular file for |access|: a folder
// is kIsADirectory, a device or a pipe kInvalidArgument, a link with kRefuse linkRefused.
// *info is the opened file's (GetFileInformationByHandle).
Status openRegularFile(const std::wstring& path, DWORD access, DWORD disposition, AtLink links,
                       SECURITY_ATTRIBUTES* security, ScopedHandle* file,
                       BY_HANDLE_FILE_INFORMATION* info);
// Accepts only a regular file behind |file|, as openRegularFile does.
Status requireRegularFile(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);

// What removeEntry removes.
enum class Removal {
  kFileOrLink,   // a file or a link (a link to a folder too), never a folder
  kEmptyFolder,  // a folder that holds nothing, never a link
};
// Removes the item at |path| itself, never what a link there points at.
Status removeEntry(const std::wstring& path, Removal what);
// Marks |item| (open with DELETE) to be removed when its last handle is closed.
Status deleteOnClose(HANDLE item);

}  // namespace platform::win32
