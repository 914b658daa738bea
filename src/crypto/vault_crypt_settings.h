#pragma once
// The three fixed values of the vault's cipher and key derivation. They are settings of
// the registry stand-in whose defaults are the built-in values; a vault written with
// other values cannot be read with these, so a machine changes them only before its first
// vault exists.
//
// Only an absent value gives the built-in one. A value that exists but cannot be read, or
// is malformed, makes the settings unusable: no vault key is derived (encrypted reads give
// their default, writes fail) rather than keys of a value nobody chose. Each such setting
// is named in one WARN line (tag "CryptEngine"); its text never is.
//
// The settings are read once per process (vaultCryptSettings), so that one process never
// mixes keys of two settings; a change applies to the next process.
#include <cstdint>

#include "brumeutils/strings.h"

// Registry key and value names.
constexpr const char* kVaultCryptSettingsRoot = "HKEY_LOCAL_MACHINE";
constexpr const char* kVaultCryptSettingsSubkey = "SOFTWARE\\Varnell\\Brume\\Vault";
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
  // False when a setting could not be read or is malformed: then no vault key is derived.
  // The other members then hold the built-in value for each bad setting.
  bool usable = true;
};

// The process's settings: read on the first call (and after a reset), then kept. A copy,
// so that a reset never changes the settings an engine already holds. Thread-safe; two
// first callers at once read the registry once and log the WARN lines once.
VaultCryptSettings vaultCryptSettings();

// Reads the three values now, logging one WARN line per unusable setting. Uncached: the
// cache above and tests call it.
VaultCryptSettings loadVaultCryptSettings();

// For tests only: forgets the kept settings, so that the next vaultCryptSettings() reads
// the registry again, as a new process would. Engines constructed before keep theirs.
void resetVaultCryptSettingsForTesting();

// Counts the resets above: engines kept across calls compare it to know that the settings
// they were made with are still the process's.
uint64_t vaultCryptSettingsGeneration();
