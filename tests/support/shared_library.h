#pragma once
// A shared library loaded into this process the way a host loads one: dlopen and dlsym on
// Linux (shared_library_posix.cc), LoadLibraryW and GetProcAddress on Windows
// (shared_library_win32.cc). Unloaded when it goes, unless kept for the process.
#include <string>

namespace testsupport {

class SharedLibrary {
 public:
  // Loads the library at |path|; loaded() tells whether it could.
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // Why it could not be loaded, as the system says it; "" when it was.
  const std::string& error() const { return error_; }
  // The address of the export |name|; null when there is none or nothing is loaded.
  void* symbol(const char* name) const;
  template <typename F>
  F function(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }
  // Never unloaded: a host keeps the library until the process ends.
  void keepForTheProcess() { kept_ = true; }

 private:
  void* handle_ = nullptr;
  bool kept_ = false;
  std::string error_;
};

}  // namespace testsupport
