#pragma once
// Calls of system DLLs that older Windows versions lack, looked up when first needed
// (GetProcAddress), so that the extension still loads where they are missing. Private to
// src/platform/win32/.
#include <windows.h>

namespace platform::win32 {

// The function |name| of the loaded system module |module| ("ntdll.dll", "kernel32.dll")
// as a |Function| pointer; null when the module or the function is missing.
template <typename Function>
Function systemFunction(const wchar_t* module, const char* name) {
  const HMODULE handle = ::GetModuleHandleW(module);
  if (handle == nullptr) return nullptr;
  // Through void*: a FARPROC is a function pointer of another type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name)));
}

}  // namespace platform::win32
