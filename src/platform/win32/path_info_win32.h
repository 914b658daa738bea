#pragma once
// What a look at an item tells (PathInfo), read off an open handle or a path, links not
// followed. Private to src/platform/win32/.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// The PathInfo of the item behind |item|: type, size, modification time, read-only
// attribute, volume serial and file index, and (when |item| was opened with READ_CONTROL)
// the owner's key and the mode its DACL stands for; kMissing when it cannot be asked.
PathInfo pathInfoOf(HANDLE item);
// The same from what GetFileInformationByHandle gave; |item| is asked for its type and
// rights only.
PathInfo pathInfoOf(HANDLE item, const BY_HANDLE_FILE_INFORMATION& info);
// The item at |path| itself (a link is kSymlink): kMissing when nothing is there,
// kUnreadable when something may be there but cannot be looked at.
PathInfo pathInfoAt(const std::wstring& path);

// Microseconds since the Unix epoch of a FILETIME (100 ns since 1601).
int64_t unixMicrosOf(const FILETIME& time);
// Whether |a| and |b| are one file (the same volume serial and file index).
bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

}  // namespace platform::win32
