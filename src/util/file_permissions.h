#pragma once
// Taking the rights needed to move an item, the stand-in for granting the administrators
// group full control. Reports to the process logger with the tag "Utilities".
#include "brumeutils/strings.h"

// Gives the owner full rights on the item at |path| (read, write and search on a folder;
// read and write on a file; a symbolic link has no rights of its own and is left alone)
// and write and search rights on the folder that holds it, which a move needs. Fails on
// an empty or missing path or when a change is refused.
bool utilGrantAdministratorsFullControl(const NativeString& path);
