#pragma once
// Where a handle's item is, and where a link points: GetFinalPathNameByHandleW and the
// reparse data of a symbolic link or junction, as ordinary paths (no "\\?\" prefix).
// Private to src/platform/win32/.
#include <windows.h>

#include <string>

#include "platform/env.h"

namespace platform::win32 {

// |path| without the "\\?\" (or "\??\") prefix of the system's own names: "\\?\C:\a" is
// "C:\a", "\\?\UNC\server\share" is "\\server\share"; a name without a drive form (a
// volume GUID) keeps it.
std::wstring withoutLongPathPrefix(const std::wstring& path);
// The path of the item behind |item|, every link and short name resolved.
Status finalPathOf(HANDLE item, std::wstring* path);
// The target of the symbolic link or junction opened itself as |link| (with
// FILE_FLAG_OPEN_REPARSE_POINT), as the link holds it: a relative target stays relative.
// kUnsupported for a reparse point of another kind, kInvalidArgument for no reparse point.
Status reparseTargetOf(HANDLE link, std::wstring* target);

}  // namespace platform::win32
