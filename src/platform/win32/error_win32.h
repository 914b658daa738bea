#pragma once
// Win32 error codes as the platform layer's Status. Private to src/platform/win32/.
#include <cstdint>

#include "platform/env.h"

namespace platform::win32 {

// |code| (a GetLastError or LSTATUS value) with the ErrorKind it means.
Status win32Error(uint32_t code);
// win32Error(GetLastError()).
Status lastWin32Error();

}  // namespace platform::win32
