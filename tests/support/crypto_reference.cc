#include "support/crypto_reference.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cstdint>
#include <utility>

namespace testsupport {

std::string toHexUpper(const std::string& bytes) {
  std::string hex;
  CryptoPP::StringSource(bytes, true,
                         new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true));
  return hex;
}

std::string referenceAesCbc(const std::string& key, const std::string& plain, char ivCharacter) {
  const std::string iv(16, ivCharacter);
  CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption;
  encryption.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size(),
                          reinterpret_cast<const CryptoPP::byte*>(iv.data()), iv.size());
  std::string cipher;
  CryptoPP::StringSource(
      plain, true,
      new CryptoPP::StreamTransformationFilter(encryption, new CryptoPP::StringSink(cipher),
                                               CryptoPP::BlockPaddingSchemeDef::PKCS_PADDING));
  return cipher;
}

std::string referenceSha256Hex(const std::string& bytes) {
  std::string digest;
  CryptoPP::SHA256 hash;
  CryptoPP::StringSource(bytes, true,
                         new CryptoPP::HashFilter(hash, new CryptoPP::StringSink(digest)));
  return toHexUpper(digest);
}

std::string referenceUserKey(const std::string& input, const std::string& user,
                             const std::string& derivationText, char ivCharacter) {
  auto swapped = [](std::string s) {
    for (size_t i = 0; i + 1 < s.size(); i += 2) std::swap(s[i], s[i + 1]);
    return s;
  };
  const std::string mixed = input.substr(0, input.size() / 2) + user.substr(0, user.size() / 2) +
                            input.substr(input.size() / 2) + user.substr(user.size() / 2);
  const std::string cipherHex =
      toHexUpper(referenceAesCbc(swapped(derivationText), swapped(mixed), ivCharacter));
  const std::string digestHex = referenceSha256Hex(cipherHex);
  std::string folded(32, '\0');
  for (size_t i = 0; i < 32; ++i) folded[i] = static_cast<char>(digestHex[i] ^ digestHex[32 + i]);
  return swapped(folded);
}

std::string referenceMd5WordSwapped(const std::string& bytes) {
  std::string padded = bytes + '\x80';
  while (padded.size() % 64 != 56) padded += '\0';
  padded.append(8, '\0');
  CryptoPP::word32 state[4];
  CryptoPP::Weak1::MD5::InitState(state);
  const uint64_t bits = uint64_t{bytes.size()} * 8;
  for (size_t block = 0; block < padded.size(); block += 64) {
    CryptoPP::word32 words[16];
    for (size_t i = 0; i < 16; ++i) {
      const auto* b = reinterpret_cast<const unsigned char*>(&padded[block + 4 * i]);
      words[i] = (CryptoPP::word32{b[0]} << 24) | (CryptoPP::word32{b[1]} << 16) |
                 (CryptoPP::word32{b[2]} << 8) | b[3];
    }
    if (block + 64 == padded.size()) {
      words[14] = static_cast<CryptoPP::word32>(bits);
      words[15] = static_cast<CryptoPP::word32>(bits >> 32);
    }
    CryptoPP::Weak1::MD5::Transform(state, words);
  }
  std::string digest;
  for (CryptoPP::word32 word : state) {
    for (int shift = 24; shift >= 0; shift -= 8) digest += static_cast<char>(word >> shift);
  }
  return digest;
}

std::string referenceBase64(const std::string& bytes) {
  std::string text;
  CryptoPP::StringSource(bytes, true,
                         new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
  return text;
}

std::string referenceField(const std::string& text) {
  return referenceBase64(referenceMd5WordSwapped(text));
}

}  // namespace testsupport
