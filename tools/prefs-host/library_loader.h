#pragma once
// The extension library, loaded as a host application loads it: dlopen on Linux,
// LoadLibraryW on Windows (library_loader_posix.cc, library_loader_win32.cc; the build
// picks one). A loaded library is never unloaded.
#include <string>

// The library at |path|, or null with |error| set to the system's reason.
void* loadLibrary(const std::string& path, std::string& error);

// The address of the export |name| of |library|, or null.
void* librarySymbol(void* library, const char* name);
