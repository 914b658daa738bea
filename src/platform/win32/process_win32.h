#pragma once
// The host's program and other processes. Private to src/platform/win32/.
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// The full path of the program the process runs (GetModuleFileNameW of the process): the
// host's executable, whichever module asks. *path is left alone on failure.
Status executablePath(std::string* path);

// True while the process |pid| has not ended, also one of another user (OpenProcess
// refused with ERROR_ACCESS_DENIED means it exists).
bool processRunning(uint32_t pid);

}  // namespace platform::win32
