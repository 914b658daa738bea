#include "support/sandbox_registry_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace testsupport {
namespace {

// |text| as UTF-16; the test fails on text that is not UTF-8.
std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int units =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<size_t>(units), L'\0');
  if (units == 0 || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size,
                                        &result[0], units) != units) {
    ADD_FAILURE() << "not UTF-8: " << text;
    return std::wstring();
  }
  return result;
}

// Sets |name| of HKEY_CURRENT_USER\|key| to |size| bytes of |type| at |data|.
void writeRegistryData(const std::string& key, const std::string& name, DWORD type,
                       const BYTE* data, DWORD size) {
  HKEY opened = nullptr;
  LSTATUS status = ERROR_KEY_DELETED;
  // The parent key that every sandbox's key is made in is deleted by the last program that
  // leaves it empty: one deleted under the call is made again.
  for (int attempt = 0; attempt < 5 && status == ERROR_KEY_DELETED; ++attempt) {
    status = RegCreateKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                             nullptr, &opened, nullptr);
  }
  if (status != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot make the registry key HKEY_CURRENT_USER\\" << key << ": " << status;
    return;
  }
  const std::wstring valueName = wide(name);
  status = RegSetValueExW(opened, name.empty() ? nullptr : valueName.c_str(), 0, type, data, size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot set the registry value " << key << "\\" << name << ": " << status;
  }
}

}  // namespace

void writeRegistryText(const std::string& key, const std::string& name, const std::string& text) {
  const std::wstring data = wide(text);
  // The data with its final zero, as REG_SZ values are stored.
  writeRegistryData(key, name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void writeRegistryNumber(const std::string& key, const std::string& name, uint32_t number) {
  const DWORD data = number;
  writeRegistryData(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void deleteRegistryValue(const std::string& key, const std::string& name) {
  const std::wstring valueName = wide(name);
  const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, wide(key).c_str(),
                                            name.empty() ? nullptr : valueName.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    ADD_FAILURE() << "cannot delete the registry value " << key << "\\" << name << ": " << status;
  }
}

void deleteRegistryTree(const std::string& key) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, wide(key).c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    ADD_FAILURE() << "cannot delete the registry key HKEY_CURRENT_USER\\" << key << ": " << status;
  }
}

void deleteRegistryKeyIfEmpty(const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return;
  }
  DWORD subkeys = 0;
  DWORD values = 0;
  const LSTATUS status = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(opened);
  if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) {
    RegDeleteKeyW(HKEY_CURRENT_USER, wide(key).c_str());
  }
}

}  // namespace testsupport
