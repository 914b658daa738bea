// Configurations as config_signature reads them: "TavConfig.xml", 0x1E, "TavConfig.sig",
// 0x1E, the "ConfigSigningKey" setting. Signed as a publisher signs (tavconfig-sign, and
// docs/configuration-signing.md): RSASS<PSSR, SHA1> with recovery of the file's MD5, under
// keys made here (small, for speed: the check takes any length).
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/md5.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <string>

#include "seeds.h"

namespace fuzzseeds {
namespace {

constexpr char kSeparator = '\x1e';
constexpr unsigned kKeyBits = 1024;
constexpr char kConfig[] =
    "<TavConfig><Setting name=\"server\">https://config.example.invalid/</Setting></TavConfig>\n";

class Publisher {
 public:
  Publisher() {
    key_.Initialize(rng_, kKeyBits, CryptoPP::Integer(17));
    std::string der;
    CryptoPP::StringSink sink(der);
    CryptoPP::RSA::PublicKey(key_).Save(sink);
    CryptoPP::StringSource(der, true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(setting_), true));
  }

  // The setting's text: Base64 of the public key, with line breaks.
  const std::string& setting() const { return setting_; }

  // The signature document for |config|, declaring |size| as its size.
  std::string signatureDocument(const std::string& config, const std::string& size) {
    std::string digest(CryptoPP::Weak1::MD5::DIGESTSIZE, '\0');
    CryptoPP::Weak1::MD5().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(&digest[0]),
                                           reinterpret_cast<const CryptoPP::byte*>(config.data()),
                                           config.size());
    CryptoPP::RSASS<CryptoPP::PSSR, CryptoPP::SHA1>::Signer signer(key_);
    std::string signature(signer.MaxSignatureLength(), '\0');
    signature.resize(signer.SignMessageWithRecovery(
        rng_, reinterpret_cast<const CryptoPP::byte*>(digest.data()), digest.size(), nullptr, 0,
        reinterpret_cast<CryptoPP::byte*>(&signature[0])));
    std::string text;
    CryptoPP::StringSource(signature, true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return "<Signature><FileSize>" + size + "</FileSize><CheckSum>" + text +
           "</CheckSum></Signature>";
  }

 private:
  CryptoPP::AutoSeededRandomPool rng_;
  CryptoPP::RSA::PrivateKey key_;
  std::string setting_;
};

std::string input(const std::string& config, const std::string& signature,
                  const std::string* setting) {
  std::string bytes = config + kSeparator + signature;
  if (setting != nullptr) bytes += kSeparator + *setting;
  return bytes;
}

}  // namespace

SeedSet configSignatureSeeds() {
  Publisher publisher;
  Publisher other;
  const std::string config = kConfig;
  const std::string size = std::to_string(config.size());
  const std::string signature = publisher.signatureDocument(config, size);
  std::string changed = config;
  changed[changed.find("server")] = 'S';
  char hexSize[16];
  std::snprintf(hexSize, sizeof hexSize, "0x%zx", config.size());
  const std::string* key = &publisher.setting();
  return {
      {"signed", input(config, signature, key)},
      {"changed-after-signing", input(changed, signature, key)},
      {"other-size", input(config, publisher.signatureDocument(config, size + "0"), key)},
      {"hex-size", input(config, publisher.signatureDocument(config, hexSize), key)},
      {"other-key", input(config, other.signatureDocument(config, size), key)},
      {"no-key", input(config, signature, nullptr)},
  };
}

}  // namespace fuzzseeds
