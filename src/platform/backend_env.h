#pragma once
// The factory each backend provides (posix/env_posix.cc, later a Win32 one); env.cc calls
// it without knowing which backend the build chose. Private to src/platform/.
#include "platform/env.h"

namespace platform::internal {

// The backend's Env. Created on first use and never destroyed, so that code running
// during static destruction (the logger) can still use it.
Env& backendEnv();

}  // namespace platform::internal
