#pragma once
// Registry keys opened for reading: the roots by their names, the views of a 32-bit
// process on a 64-bit system (KEY_WOW64_64KEY, KEY_WOW64_32KEY). Private to
// src/platform/win32/.
#include <windows.h>

#include <string>

#include "platform/env.h"

namespace platform::win32 {

// An open key, closed by the destructor (RegCloseKey).
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY get() const { return key_; }
  // Takes |key|, closing the one held before.
  void reset(HKEY key);

 private:
  HKEY key_ = nullptr;
};

// A registry name as the calls take it; false when it is not valid UTF-8 or holds a zero
// byte (which would cut the name short and name another key or value).
bool toRegistryName(const std::string& utf8, std::wstring* wide);

// |subkey| without empty elements: a doubled or final "\" separates nothing.
std::string normalizedSubkey(const std::string& subkey);

// Opens |root|\|subkey| with KEY_READ in |view| (k64BitElse32Bit: the 64-bit view's key,
// else the 32-bit view's; the failure is the last view's). |root| is the name of a root
// ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", ...): any other name is kInvalidArgument, as
// is a name that toRegistryName refuses. kNotFound for a missing key.
Status openRegistryKey(const std::string& root, const std::string& subkey, RegistryView view,
                       RegistryKey* key);

}  // namespace platform::win32
