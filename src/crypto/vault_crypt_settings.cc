#include "crypto/vault_crypt_settings.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <optional>

#include "log/logger.h"
#include "platform/env.h"

namespace {

constexpr const char* kLogTag = "CryptEngine";
constexpr const char* kMalformedSetting = "Vault setting %s is malformed; no vault key is derived";
constexpr const char* kUnreadableSetting =
    "Vault setting %s cannot be read; no vault key is derived";
constexpr size_t kKeyDerivationTextLength = 24;
constexpr size_t kDefaultKeyNumberDigits = 10;

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool parseKeyDerivationText(const String& text, String* derivationText) {
  if (text.size() != kKeyDerivationTextLength ||
      !std::all_of(text.begin(), text.end(), isAsciiLetter)) {
    return false;
  }
  *derivationText = text;
  return true;
}

// Ten decimal digits without a leading zero that fit a positive 32-bit number, so that
// "%d" gives back the same ten digits.
bool parseDefaultKeyNumber(const String& text, int32_t* number) {
  if (text.size() != kDefaultKeyNumberDigits || text[0] == '0') return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) return false;
  *number = static_cast<int32_t>(value);
  return true;
}

bool parseIvCharacter(const String& text, char* ivCharacter) {
  if (text.size() != 1 || text[0] < 0x20 || text[0] > 0x7E) return false;
  *ivCharacter = text[0];
  return true;
}

// Reads one setting into |settings| through |parse|. An absent value leaves the built-in
// one; a value that cannot be read or parsed clears |usable|, with one WARN line.
template <typename T>
void readSetting(const char* valueName, bool (*parse)(const String&, T*), T* member,
                 VaultCryptSettings* settings) {
  // The machine's own settings: the 64-bit view also from a 32-bit process.
  platform::RegistryValue value;
  const platform::Status status = platform::env().readRegistryValue(
      kVaultCryptSettingsRoot, kVaultCryptSettingsSubkey, valueName, platform::RegistryView::k64Bit,
      platform::RegistryValueType::kString, &value);
  const String& text = value.text;
  if (status.kind() == platform::ErrorKind::kNotFound) return;
  const char* problem = nullptr;
  if (!status) {
    problem = kUnreadableSetting;
  } else if (!parse(text, member)) {
    problem = kMalformedSetting;
  }
  if (problem == nullptr) return;
  settings->usable = false;
  processLogger().warn(kLogTag, problem, valueName);
}

// The kept settings. Never destroyed: engines may be built while the process exits.
struct SettingsCache {
  std::mutex mu;
  std::optional<VaultCryptSettings> settings;  // GUARDED_BY(mu)
};

std::atomic<uint64_t> g_settingsGeneration{0};

SettingsCache& settingsCache() {
  static SettingsCache* cache = new SettingsCache();
  return *cache;
}

}  // namespace

VaultCryptSettings loadVaultCryptSettings() {
  VaultCryptSettings settings;
  readSetting(kKeyDerivationTextValue, parseKeyDerivationText, &settings.keyDerivationText,
              &settings);
  readSetting(kDefaultKeyNumberValue, parseDefaultKeyNumber, &settings.defaultKeyNumber, &settings);
  readSetting(kIvCharacterValue, parseIvCharacter, &settings.ivCharacter, &settings);
  return settings;
}

VaultCryptSettings vaultCryptSettings() {
  SettingsCache& cache = settingsCache();
  // Held across the read, so that two first callers read (and warn) once.
  std::lock_guard<std::mutex> lock(cache.mu);
  if (!cache.settings) cache.settings = loadVaultCryptSettings();
  return *cache.settings;
}

void resetVaultCryptSettingsForTesting() {
  SettingsCache& cache = settingsCache();
  std::lock_guard<std::mutex> lock(cache.mu);
  cache.settings.reset();
  g_settingsGeneration.fetch_add(1);
}

uint64_t vaultCryptSettingsGeneration() { return g_settingsGeneration.load(); }
