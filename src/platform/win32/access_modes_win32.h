#pragma once
// The POSIX-like permission bits that PathInfo::mode carries on Windows, where an item has
// a DACL instead: 0600 (0700 for a folder) when only its owner, and the system itself,
// may use it; 0644 (0755) when anyone else may, or when its DACL cannot be read; without
// the write bits when the item is read-only. openToOthers and hasOwnerOnlyRights read
// them as on Linux. Private to src/platform/win32/.
#include <cstdint>

#include "platform/env.h"

namespace platform::win32 {

uint32_t accessModeOf(PathType type, bool othersMayUse, bool readOnly);

}  // namespace platform::win32
