#pragma once
// Who may use an item, in the POSIX backend: the permission bits the intents of Env stand
// for (Access, makeOwnerOnly, grantFullControl, ...). Private to the backend.
#include <sys/types.h>

#include <string>

#include "platform/env.h"

namespace platform::posix {

// The bits a file or folder made with |access| asks for (the creation mask still applies).
mode_t fileModeFor(Access access);
mode_t folderModeFor(Access access);
// makeOwnerOnly's bits for an item of |type|.
mode_t ownerOnlyModeFor(PathType type);

// The stand-in of granting the administrators full control of |path| (see Env).
Status grantFullControlAt(const std::string& path);

}  // namespace platform::posix
