#pragma once
// A module's version on Linux, where programs carry no version resource: a text file
// beside the module, named like it with the extension ".version", whose first line is
// "a.b.c.d". Private to the backend.
#include <string>

#include "platform/env.h"

namespace platform::posix {

// Pexa/Quillane.exe gives Pexa/Quillane.version; a name without an extension gets one.
std::string versionFileOf(const std::string& modulePath);

// The version of a first line "a.b.c.d" (each below 65536); false for any other text.
bool parseFileVersion(const std::string& text, FileVersion* version);

}  // namespace platform::posix
