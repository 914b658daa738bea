#pragma once
// The Win32 DirectoryHandle: the folder held open without FILE_SHARE_DELETE, so that it can
// be neither renamed nor deleted while it is held (the Windows answer to a folder swapped
// for a link, which the POSIX backend answers with openat), and every entry reached by the
// folder's path and the entry's name, never through a reparse point at the entry. The
// listing and the folder's own rights go through the handle itself. Private to
// src/platform/win32/.
#include <memory>
#include <string>

#include "platform/directory_handle.h"
#include "platform/win32/file_open_win32.h"

namespace platform::win32 {

// Holds the folder at |path|. With AtLink::kFollow a link there (and along the path) is
// followed and the held folder is then known by its final path; with kRefuse a link
// there fails (linkRefused). Anything but a folder is kNotADirectory.
Status holdFolder(const std::wstring& path, AtLink links, std::unique_ptr<DirectoryHandle>* dir);

// Lists the folder open as |folder| (FILE_LIST_DIRECTORY) through its handle, without "."
// and "..".
Status listFolder(HANDLE folder, std::vector<std::string>* names);

}  // namespace platform::win32
