#pragma once
// The three fixed values of the vault's cipher and key derivation. They are settings of
// the registry stand-in whose defaults are the built-in values; a vault written with
// other values cannot be read with these, so a machine changes them only before its first
// vault exists. A missing value gives the built-in one; a malformed value gives it too,
// with one WARN line (tag "CryptEngine") that names the setting but never its text.
#include <cstdint>

#include "brumeutils/strings.h"

// Registry key and value names.
constexpr const char* kVaultCryptSettingsKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\Brume\\Vault";
constexpr const char* kKeyDerivationTextValue = "KeyDerivationText";  // 24 ASCII letters
constexpr const char* kDefaultKeyNumberValue = "DefaultKeyNumber";    // ten decimal digits
constexpr const char* kIvCharacterValue = "IvCharacter";              // one printable char

// Built-in values. Never change them: every vault written so far depends on them.
constexpr const char* kBuiltInKeyDerivationText = "JCRwMDybphOPxzxbfVLMiGJr";
constexpr int32_t kBuiltInDefaultKeyNumber = 1448966221;
constexpr char kBuiltInIvCharacter = 'Q';

struct VaultCryptSettings {
  String keyDerivationText = kBuiltInKeyDerivationText;  // the AES-192 key of generateUserKey
  int32_t defaultKeyNumber = kBuiltInDefaultKeyNumber;   // seed of generateDefaultKey
  char ivCharacter = kBuiltInIvCharacter;                // repeated 16 times: the IV
};

// Reads the three values now (no caching: a change applies to the next engine).
VaultCryptSettings loadVaultCryptSettings();
