#pragma once
// The user this process runs as. Private to src/platform/win32/.
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// The user's logon name (GetUserNameW); *name is left alone on failure.
Status userName(std::string* name);

}  // namespace platform::win32
