#pragma once
// The file version of a module's version resource (GetFileVersionInfoW, VerQueryValueW of
// "\", VS_FIXEDFILEINFO). Private to src/platform/win32/.
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// Env::fileVersion: kNotFound when the file is missing or carries no version resource
// (also a file that is no module at all); kInvalidArgument for a path that is not valid
// UTF-8 and for a resource whose fixed part is damaged. *version is left alone on failure.
Status fileVersionOf(const std::string& modulePath, FileVersion* version);

}  // namespace platform::win32
