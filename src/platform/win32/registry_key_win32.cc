#include "platform/win32/registry_key_win32.h"

#include <vector>

#include "platform/win32/error_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr char kSubkeySeparator = '\\';

struct RegistryRoot {
  const char* name;
  HKEY key;
};

const RegistryRoot kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_PERFORMANCE_TEXT", HKEY_PERFORMANCE_TEXT},
    {"HKEY_PERFORMANCE_NLSTEXT", HKEY_PERFORMANCE_NLSTEXT},
};

bool rootKeyOf(const std::string& name, HKEY* key) {
  for (const RegistryRoot& root : kRoots) {
    if (name == root.name) {
      *key = root.key;
      return true;
    }
  }
  return false;
}

// The views tried, in order.
std::vector<REGSAM> viewFlagsOf(RegistryView view) {
  switch (view) {
    case RegistryView::kDefault:
      return {0};
    case RegistryView::k64Bit:
      return {KEY_WOW64_64KEY};
    case RegistryView::k64BitElse32Bit:
      return {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
  }
  return {0};
}

Status invalidName() { return win32Error(ERROR_INVALID_PARAMETER); }

}  // namespace

RegistryKey::~RegistryKey() { reset(nullptr); }

void RegistryKey::reset(HKEY key) {
  if (key_ != nullptr) ::RegCloseKey(key_);
  key_ = key;
}

bool toRegistryName(const std::string& utf8, std::wstring* wide) {
  return utf8.find('\0') == std::string::npos && toWide(utf8, wide);
}

std::string normalizedSubkey(const std::string& subkey) {
  std::string result;
  size_t start = 0;
  while (start <= subkey.size()) {
    size_t end = subkey.find(kSubkeySeparator, start);
    if (end == std::string::npos) end = subkey.size();
    if (end > start) {
      if (!result.empty()) result += kSubkeySeparator;
      result.append(subkey, start, end - start);
    }
    start = end + 1;
  }
  return result;
}

Status openRegistryKey(const std::string& root, const std::string& subkey, RegistryView view,
                       RegistryKey* key) {
  HKEY rootKey = nullptr;
  std::wstring wideSubkey;
  if (!rootKeyOf(root, &rootKey) || !toRegistryName(normalizedSubkey(subkey), &wideSubkey)) {
    return invalidName();
  }
  Status status = win32Error(ERROR_FILE_NOT_FOUND);
  for (const REGSAM viewFlag : viewFlagsOf(view)) {
    HKEY opened = nullptr;
    const LSTATUS result =
        ::RegOpenKeyExW(rootKey, wideSubkey.c_str(), 0, KEY_READ | viewFlag, &opened);
    if (result == ERROR_SUCCESS) {
      key->reset(opened);
      return Status::ok();
    }
    status = win32Error(static_cast<uint32_t>(result));
  }
  return status;
}

}  // namespace platform::win32
