#include <dlfcn.h>

#include "library_loader.h"

void* loadLibrary(const std::string& path, std::string& error) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : "unknown error";
  }
  return library;
}

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }
