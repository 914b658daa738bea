#include <windows.h>

#include "library_loader.h"

namespace {

std::wstring wide(const std::string& utf8) {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      &text[0], units);
  return text;
}

}  // namespace

void* loadLibrary(const std::string& path, std::string& error) {
  const std::wstring name = wide(path);
  HMODULE library = name.empty() ? nullptr : LoadLibraryW(name.c_str());
  if (library == nullptr) error = "error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* librarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
