#pragma once
// HRESULTs of the shell and COM as the platform layer's Status. Private to
// src/platform/win32/.
#include "platform/env.h"

namespace platform::win32 {

// ok for a success code; a Win32 error wrapped in an HRESULT (HRESULT_FROM_WIN32) as that
// error; any other failure with the HRESULT itself as its code.
Status hresultError(long result);

}  // namespace platform::win32
