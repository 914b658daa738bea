#pragma once
// The public key that configuration documents are checked against. It is a machine
// setting, not part of the library: the registry value "ConfigSigningKey" under
// "HKEY_LOCAL_MACHINE\SOFTWARE\Varnell\Brume" holds the Base64 text (line breaks allowed)
// of the DER-encoded RSA public key in SubjectPublicKeyInfo form.
#include <cstdint>
#include <vector>

#include "brumeutils/strings.h"

namespace prefs {

struct ConfigSigningKey {
  std::vector<uint8_t> modulus;   // big-endian, without leading zero bytes
  std::vector<uint8_t> exponent;  // big-endian, without leading zero bytes
};

extern const char16_t kConfigSigningKeyPath[];
extern const char16_t kConfigSigningKeyValue[];

// Decodes a DER-encoded RSA SubjectPublicKeyInfo. False for anything else.
bool decodeConfigSigningKeyDer(const String& der, ConfigSigningKey* key);
// Decodes the setting's text: Base64 of the DER form.
bool decodeConfigSigningKey(const String& base64Text, ConfigSigningKey* key);

// Reads and decodes the setting. False when it is absent or cannot be decoded; the check
// then fails as for a missing key.
bool loadConfigSigningKey(ConfigSigningKey* key);

}  // namespace prefs
