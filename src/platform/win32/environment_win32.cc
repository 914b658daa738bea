#include "platform/win32/environment_win32.h"

#include <windows.h>

#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr char kSysrootVariable[] = "BRUME_SYSROOT";
// Most values fit at once; a longer one is asked for again with the length it needs.
constexpr size_t kFirstValueUnits = 256;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::optional<std::string> environmentVariable(const std::string& name) {
  std::wstring wideName;
  if (name.empty() || name.find('\0') != std::string::npos || !toWide(name, &wideName)) {
    return std::nullopt;
  }
  std::wstring value(kFirstValueUnits, L'\0');
  while (true) {
    // A value set to nothing also answers 0, without an error.
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wideName.c_str(), &value[0], static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() != ERROR_SUCCESS) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return toUtf8(value);
    }
    value.resize(length);  // the units it needs, with the final zero
  }
}

std::string sysrootOf(const std::string& value) {
  std::string root = value;
  while (!root.empty() && isSeparator(root.back())) root.pop_back();
  return root;
}

std::string sysrootFolder() {
  const std::optional<std::string> value = environmentVariable(kSysrootVariable);
  return value ? sysrootOf(*value) : std::string();
}

}  // namespace platform::win32
