#include "crypto/vault_crypt_settings.h"

#include <algorithm>
#include <climits>

#include "log/logger.h"
#include "util/registry_reader.h"

namespace {

constexpr const char* kLogTag = "CryptEngine";
constexpr const char* kMalformedSetting =
    "Ignoring malformed vault setting %s; the built-in value is used";
constexpr size_t kKeyDerivationTextLength = 24;
constexpr size_t kDefaultKeyNumberDigits = 10;

// The reader leaves its output alone when the value is absent; a zero byte cannot come
// from a text value, so this marks "absent".
const String kAbsent(1, '\0');

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool validKeyDerivationText(const String& text) {
  return text.size() == kKeyDerivationTextLength &&
         std::all_of(text.begin(), text.end(), isAsciiLetter);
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

bool validIvCharacter(const String& text) {
  return text.size() == 1 && text[0] >= 0x20 && text[0] <= 0x7E;
}

// The value's text, or nothing when the value is absent.
bool readSetting(const char* valueName, String* text) {
  String value = kAbsent;
  readRegistryString(kVaultCryptSettingsKey, valueName, value);
  if (value == kAbsent) return false;
  *text = value;
  return true;
}

void warnMalformed(const char* valueName) {
  processLogger().warn(kLogTag, kMalformedSetting, valueName);
}

}  // namespace

VaultCryptSettings loadVaultCryptSettings() {
  VaultCryptSettings settings;
  String text;
  if (readSetting(kKeyDerivationTextValue, &text)) {
    if (validKeyDerivationText(text)) {
      settings.keyDerivationText = text;
    } else {
      warnMalformed(kKeyDerivationTextValue);
    }
  }
  if (readSetting(kDefaultKeyNumberValue, &text) &&
      !parseDefaultKeyNumber(text, &settings.defaultKeyNumber)) {
    warnMalformed(kDefaultKeyNumberValue);
  }
  if (readSetting(kIvCharacterValue, &text)) {
    if (validIvCharacter(text)) {
      settings.ivCharacter = text[0];
    } else {
      warnMalformed(kIvCharacterValue);
    }
  }
  return settings;
}
