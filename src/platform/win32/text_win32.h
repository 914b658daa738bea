#pragma once
// UTF-8 texts of the upper layers and the UTF-16 texts of the Win32 calls. Private to
// src/platform/win32/.
#include <string>

namespace platform::win32 {

// False when |utf8| is not valid UTF-8: such a path names nothing, and a call made with a
// replacement character in its place would act on another item.
bool toWide(const std::string& utf8, std::wstring* wide);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(const wchar_t* wide, size_t length);
inline std::string toUtf8(const std::wstring& wide) { return toUtf8(wide.data(), wide.size()); }

}  // namespace platform::win32
