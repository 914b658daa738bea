#include "config/config_signing_key.h"

#include <cryptopp/base64.h>
#include <cryptopp/cryptlib.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include "brumeutils/os_utils.h"
#include "brumeutils/string_utils.h"

namespace prefs {
namespace {

std::vector<uint8_t> bigEndianBytes(const CryptoPP::Integer& value) {
  std::vector<uint8_t> bytes(value.MinEncodedSize());
  value.Encode(bytes.data(), bytes.size());
  return bytes;
}

constexpr char16_t kTextValueType[] = u"REG_SZ";

// A shorter modulus is within reach of a determined forger: such a key counts as no key.
constexpr unsigned int kMinimumModulusBits = 2048;
// The library's thorough check of a key (an odd modulus, an odd exponent above 1 and below
// the modulus); a public key's checks draw no random numbers.
constexpr unsigned int kKeyValidationLevel = 2;

}  // namespace

const char16_t kConfigSigningKeyPath[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\Brume";
const char16_t kConfigSigningKeyValue[] = u"ConfigSigningKey";

bool decodeConfigSigningKeyDer(const String& der, ConfigSigningKey* key) {
  if (der.empty()) return false;
  try {
    CryptoPP::StringSource source(der, true);
    CryptoPP::RSA::PublicKey publicKey;
    publicKey.Load(source);                     // SubjectPublicKeyInfo; throws on anything else
    if (source.AnyRetrievable()) return false;  // trailing bytes: not one key
    const CryptoPP::Integer& modulus = publicKey.GetModulus();
    const CryptoPP::Integer& exponent = publicKey.GetPublicExponent();
    if (modulus.IsZero() || exponent.IsZero()) return false;
    if (modulus.BitCount() < kMinimumModulusBits) return false;
    // A key that is no RSA key verifies nothing it should: refused like one that does not
    // decode.
    if (!publicKey.Validate(CryptoPP::NullRNG(), kKeyValidationLevel)) return false;
    key->modulus = bigEndianBytes(modulus);
    key->exponent = bigEndianBytes(exponent);
    return true;
  } catch (const CryptoPP::Exception&) {
    return false;
  }
}

bool decodeConfigSigningKey(const String& base64Text, ConfigSigningKey* key) {
  // The decoder skips line breaks and other characters outside the alphabet.
  String der;
  CryptoPP::StringSource decode(base64Text, true,
                                new CryptoPP::Base64Decoder(new CryptoPP::StringSink(der)));
  return decodeConfigSigningKeyDer(der, key);
}

bool loadConfigSigningKey(ConfigSigningKey* key) {
  // The text value reader: a 3072-bit key's text is longer than the narrow reader takes.
  NativeString text;
  if (!brume::OSUtils::getRegistryValue(kConfigSigningKeyPath, kConfigSigningKeyValue,
                                        kTextValueType, text, true) ||
      text.empty()) {
    return false;
  }
  return decodeConfigSigningKey(brume::toUtf8(text), key);
}

}  // namespace prefs
