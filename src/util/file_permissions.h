#pragma once
// Taking the rights needed to move an item: granting the administrators group full
// control. Reports to the process logger with the tag "Utilities".
#include "brumeutils/strings.h"

// Grants full control of the item at |path| (Env::grantFullControl: on Linux the owner's
// full rights on it and the rights a move needs on the folder that holds it; a symbolic
// link has no rights of its own and is left alone). Fails on an empty or missing path or
// when a change is refused.
bool utilGrantAdministratorsFullControl(const NativeString& path);
