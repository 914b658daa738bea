#pragma once
// Typed reads of registry values (RegQueryValueExW) with the query buffer of the caller.
// Private to src/platform/win32/.
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// Env::readRegistryValue: |valueName| of |root|\|subkey| opened in |view| (see
// openRegistryKey) as |type|. kString takes REG_SZ and REG_EXPAND_SZ (not expanded),
// kDword REG_DWORD; a value of another type is kInvalidArgument (ERROR_DATATYPE_MISMATCH).
// A text must fit |queryBufferBytes| with its final zero: a larger one, or one that fills
// the buffer without a final zero, is refused with errorCodeFileTooLarge, as on Linux.
// kNotFound for a missing key or value. *value is left alone on failure.
Status readRegistryValue(const std::string& root, const std::string& subkey,
                         const std::string& valueName, RegistryView view, RegistryValueType type,
                         RegistryValue* value, uint64_t queryBufferBytes);

// Env::registryKeyExists: whether openRegistryKey opens the key.
bool registryKeyExists(const std::string& root, const std::string& subkey, RegistryView view);

// The text of the UTF-16 data |units| of a REG_SZ value read with a buffer of
// |queryBufferBytes|: one final zero unit is dropped (others are part of the text); the
// rest must leave room for that zero in the buffer, else errorCodeFileTooLarge.
Status registryTextOf(const std::wstring& units, uint64_t queryBufferBytes, std::string* text);

}  // namespace platform::win32
