#pragma once
// Where the known folders of the system are on Linux (docs/platform.md, "Folders"):
// machine-wide ones under BRUME_SYSROOT, the user's after HOME and the XDG variables.
// Private to the backend.
#include <string>

#include "platform/env.h"

namespace platform::posix {

// BRUME_SYSROOT without its final "/"; "" for the real root (unset, empty or "/").
std::string sysrootFolder();

// The folder of |kind|; the table never fails on Linux.
Status knownFolderPath(KnownFolder kind, std::string* path);

}  // namespace platform::posix
