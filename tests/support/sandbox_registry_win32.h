#pragma once
// The sandbox's registry key on Windows: real keys and values under HKEY_CURRENT_USER, made
// for one test and deleted afterwards. Failures fail the test (ADD_FAILURE).
#include <cstdint>
#include <string>

namespace testsupport {

// Sets the REG_SZ value |name| ("" the default value) of HKEY_CURRENT_USER\|key| to the
// UTF-8 |text| (zero bytes kept), making the key and its parents when missing.
void writeRegistryText(const std::string& key, const std::string& name, const std::string& text);
// Sets the REG_DWORD value |name| of HKEY_CURRENT_USER\|key| to |number|, likewise.
void writeRegistryNumber(const std::string& key, const std::string& name, uint32_t number);
// Deletes the value |name| of HKEY_CURRENT_USER\|key|; nothing when it is missing.
void deleteRegistryValue(const std::string& key, const std::string& name);
// Deletes HKEY_CURRENT_USER\|key| with everything below it; nothing when it is missing.
void deleteRegistryTree(const std::string& key);
// Deletes HKEY_CURRENT_USER\|key| when it holds neither keys nor values.
void deleteRegistryKeyIfEmpty(const std::string& key);

}  // namespace testsupport
