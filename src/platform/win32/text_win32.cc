#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform::win32 {

bool toWide(const std::string& utf8, std::wstring* wide) {
  if (utf8.empty()) {
    wide->clear();
    return true;
  }
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return false;
  std::wstring converted(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        &converted[0], length);
  *wide = std::move(converted);
  return true;
}

std::string toUtf8(const wchar_t* wide, size_t length) {
  if (length == 0) return std::string();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &text[0], size, nullptr,
                        nullptr);
  return text;
}

}  // namespace platform::win32
