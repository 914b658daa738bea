#pragma once
// A publisher for the signature tests: one RSA key per process (small, for speed; the
// check takes any key length) and signatures with message recovery over a digest.
#include <cstdint>
#include <string>

#include "config/config_signing_key.h"

namespace configtest {

struct TestPublisher {
  std::string privateDer;       // PKCS #8
  std::string publicDer;        // SubjectPublicKeyInfo
  std::string publicBase64;     // the setting's text, with line breaks
  prefs::ConfigSigningKey key;  // modulus and exponent
};

// Made on first use.
const TestPublisher& testPublisher();
// A second, unrelated key.
const TestPublisher& otherPublisher();

// Base64 of the RSASS<PSSR, SHA1> signature with recovery of |message|.
std::string signWithRecovery(const TestPublisher& publisher, const std::string& message);

// |bytes| as Base64 text without line breaks.
std::string base64Of(const std::string& bytes);

// SHA-256 of |data| followed by its length as 8 bytes big-endian: what the whole-file form
// signs.
std::string wholeFileDigestOf(const std::string& data);

// The MD5 digest of |data|.
std::string md5Of(const std::string& data);

// "<Signature><FileSize>size</FileSize><CheckSum>checkSum</CheckSum></Signature>".
std::string signatureDocument(const std::string& size, const std::string& checkSum);

}  // namespace configtest
