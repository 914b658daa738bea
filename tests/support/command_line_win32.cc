#include "support/command_line_win32.h"

#include <windows.h>

namespace testsupport {

std::wstring wideText(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
  return result;
}

std::wstring windowsPath(const std::string& path) {
  std::string windows = path;
  if (!windows.empty() && windows[0] == '/') windows = "Z:" + windows;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return wideText(windows);
}

std::wstring programPath(const std::string& program) {
  std::wstring path = windowsPath(program);
  const size_t slash = path.rfind(L'\\');
  if (path.find(L'.', slash == std::wstring::npos ? 0 : slash) == std::wstring::npos) {
    path += L".exe";
  }
  return path;
}

std::wstring commandLineWord(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace testsupport
