#pragma once
// Where the system's known folders are (SHGetKnownFolderPath; GetTempPathW for the
// temporary folder). Private to src/platform/win32/.
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// The folder of |kind|, as the shell names it, whether or not it exists yet (as the
// CSIDL calls give the default path of a folder not made yet): no final separator but a
// root's. kTemp keeps the final separator GetTempPathW puts. *path is left alone on failure.
Status knownFolderPath(KnownFolder kind, std::string* path);

}  // namespace platform::win32
