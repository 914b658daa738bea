#pragma once
// The name the user database gives the effective user (getpwuid_r), kept for the process:
// a key derivation asks it several times, and each lookup reads /etc/passwd afresh. The
// kept name is given while the effective user and the file /etc/passwd (device, inode,
// size, modification time) are what they were when it was read; otherwise it is read
// again, so the answer is always the one a fresh lookup would give. Thread-safe.
#include <string>

#include "platform/env.h"

namespace platform::posix {

Status effectiveUserName(std::string* name);

}  // namespace platform::posix
