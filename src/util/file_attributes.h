#pragma once
// Resetting a file's attributes. Reports to the process logger with the tag "KSM".
#include "brumeutils/strings.h"

// 0 when the file's attributes are plain afterwards (read-only cleared) or no file is
// there; -1 on an empty path or a refused change. A symbolic link has no attributes of
// its own: it is left alone, and neither is its target touched.
int setFileAttributesToDefault(const String& path);
