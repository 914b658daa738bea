#pragma once
// Reference computations of the vault's cryptography, made with the cryptography library
// directly and step by step, independent of the crypt engine: what a test compares the
// engine's (or the vault's stored) output with.
#include <string>

namespace testsupport {

std::string toHexUpper(const std::string& bytes);
// AES-CBC with PKCS#7 padding; the IV is |ivCharacter| 16 times.
std::string referenceAesCbc(const std::string& key, const std::string& plain, char ivCharacter);
std::string referenceSha256Hex(const std::string& bytes);
// The vault key derivation, step by step, for ASCII |input| and |user|.
std::string referenceUserKey(const std::string& input, const std::string& user,
                             const std::string& derivationText, char ivCharacter);
// MD5 with big-endian message words, built on the library's MD5 compression function.
std::string referenceMd5WordSwapped(const std::string& bytes);
std::string referenceBase64(const std::string& bytes);
// B(t) of the machine signature.
std::string referenceField(const std::string& text);

}  // namespace testsupport
