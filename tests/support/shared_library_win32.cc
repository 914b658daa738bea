// Windows: LoadLibraryW of the path as the build names it ("/work/..." is on wine's drive
// of the root, Z:), GetProcAddress, FreeLibrary.
#include <windows.h>

#include "support/command_line_win32.h"
#include "support/shared_library.h"

namespace testsupport {

SharedLibrary::SharedLibrary(const std::string& path) {
  HMODULE module = ::LoadLibraryW(windowsPath(path).c_str());
  if (module == nullptr) {
    error_ = "LoadLibraryW failed with error " + std::to_string(::GetLastError());
    return;
  }
  handle_ = module;
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr && !kept_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace testsupport
