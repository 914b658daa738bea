#pragma once
// An environment variable of the process set (or removed) for one test and given its old
// value back afterwards, through SetEnvironmentVariableW, which the backend reads.
#include <windows.h>

#include <optional>
#include <string>

namespace win32test {

class ScopedVariable {
 public:
  // Sets |name| to |value|, or removes it when |value| is none.
  ScopedVariable(const wchar_t* name, const std::optional<std::wstring>& value)
      : name_(name), saved_(read(name)) {
    set(value);
  }
  ~ScopedVariable() { set(saved_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  static std::optional<std::wstring> read(const wchar_t* name) {
    const DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring value(needed, L'\0');
    value.resize(::GetEnvironmentVariableW(name, &value[0], needed));
    return value;
  }

  void set(const std::optional<std::wstring>& value) const {
    ::SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
  }

  std::wstring name_;
  std::optional<std::wstring> saved_;
};

}  // namespace win32test
