#pragma once
// Where the host's configuration document lies: "TavConfig.xml" in the product folder.
#include "brumeutils/strings.h"

namespace prefs {

// The product folder: the program-files folder joined with "Varnell" and "Varnell
// Quillane", or on an ARM64 machine the folder of the ARM64 installation. False when it
// cannot be obtained.
bool productFolder(NativeString& folder);

// Sets |path| to the configuration document's path and returns true when the document
// exists and carries a valid signature; false otherwise (with a log line).
bool findLocalConfigXml(NativeString& path);

}  // namespace prefs
