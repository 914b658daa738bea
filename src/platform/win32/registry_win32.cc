#include "platform/win32/registry_win32.h"

#include <windows.h>

#include "platform/win32/error_win32.h"
#include "platform/win32/registry_key_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// A value whose size changes between the two queries is asked for again, a few times.
constexpr int kTextQueryTries = 4;

Status wrongType() { return Status::error(ErrorKind::kInvalidArgument, ERROR_DATATYPE_MISMATCH); }

Status tooLarge() { return win32Error(ERROR_FILE_TOO_LARGE); }

bool isTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// First the type and the size, then the data into a buffer of that size: a value of any
// size is refused without a buffer of the caller's size being allocated.
Status queryText(HKEY key, const std::wstring& name, uint64_t queryBufferBytes, std::string* text) {
  for (int tries = 0; tries < kTextQueryTries; ++tries) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS result = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS) return win32Error(static_cast<uint32_t>(result));
    if (!isTextType(type)) return wrongType();
    if (size > queryBufferBytes) return tooLarge();
    std::wstring units((size + 1) / sizeof(wchar_t), L'\0');
    DWORD got = static_cast<DWORD>(units.size() * sizeof(wchar_t));
    result = ::RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(&units[0]), &got);
    if (result == ERROR_MORE_DATA) continue;  // it grew in between
    if (result != ERROR_SUCCESS) return win32Error(static_cast<uint32_t>(result));
    if (!isTextType(type)) return wrongType();
    units.resize(got / sizeof(wchar_t));
    return registryTextOf(units, queryBufferBytes, text);
  }
  return win32Error(ERROR_MORE_DATA);
}

Status queryDword(HKEY key, const std::wstring& name, uint32_t* number) {
  DWORD type = REG_NONE;
  DWORD data = 0;
  DWORD size = sizeof(data);
  const LSTATUS result =
      ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) {
    return win32Error(static_cast<uint32_t>(result));
  }
  if (type != REG_DWORD || result == ERROR_MORE_DATA || size != sizeof(data)) return wrongType();
  *number = data;
  return Status::ok();
}

}  // namespace

Status readRegistryValue(const std::string& root, const std::string& subkey,
                         const std::string& valueName, RegistryView view, RegistryValueType type,
                         RegistryValue* value, uint64_t queryBufferBytes) {
  // 1. The value's name and its key.
  std::wstring name;
  if (!toRegistryName(valueName, &name)) return win32Error(ERROR_INVALID_PARAMETER);
  RegistryKey key;
  Status status = openRegistryKey(root, subkey, view, &key);
  if (!status) return status;

  // 2. The value as the type asked for.
  RegistryValue read;
  read.type = type;
  status = type == RegistryValueType::kDword
               ? queryDword(key.get(), name, &read.number)
               : queryText(key.get(), name, queryBufferBytes, &read.text);
  if (!status) return status;
  *value = std::move(read);
  return Status::ok();
}

bool registryKeyExists(const std::string& root, const std::string& subkey, RegistryView view) {
  RegistryKey key;
  return openRegistryKey(root, subkey, view, &key).isOk();
}

Status registryTextOf(const std::wstring& units, uint64_t queryBufferBytes, std::string* text) {
  size_t length = units.size();
  if (length > 0 && units[length - 1] == L'\0') --length;
  if ((static_cast<uint64_t>(length) + 1) * sizeof(wchar_t) > queryBufferBytes) return tooLarge();
  *text = toUtf8(units.data(), length);
  return Status::ok();
}

}  // namespace platform::win32
