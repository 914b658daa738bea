/*
 * Makes the keys, digests, signatures and signature documents that the signature tests feed to the
 * check. A key pair is generated once per publisher and kept as DER, as Base64 and as decoded
 * numbers, so a test can enter at whichever layer it exercises. Signing loads the private DER
 * again on each call and returns Base64 ready for the document. A test hashes its data with one of
 * the digest helpers, signs the result and wraps it in XML. The hashes come straight from the
 * library, so they do not share mistakes with the digest code under test.
 */
#include "signing_test_support.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/md5.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

namespace configtest {
namespace {

// Generates a fresh random key, so no test may depend on particular key bytes. 2048 bits is the
// smallest size the decoder accepts.
TestPublisher makePublisher() {
  CryptoPP::AutoSeededRandomPool rng;
  CryptoPP::RSA::PrivateKey privateKey;
  privateKey.Initialize(rng, 2048, CryptoPP::Integer(17));
  CryptoPP::RSA::PublicKey publicKey(privateKey);
  TestPublisher publisher;
  CryptoPP::StringSink privateSink(publisher.privateDer);
  privateKey.Save(privateSink);
  CryptoPP::StringSink publicSink(publisher.publicDer);
  publicKey.Save(publicSink);
  // The true after the input makes the source push everything through while it is being
  // constructed, so the text is complete when the statement ends. The filters passed with new are
  // owned and deleted by the chain.
  CryptoPP::StringSource(
      publisher.publicDer, true,
      new CryptoPP::Base64Encoder(new CryptoPP::StringSink(publisher.publicBase64), true));
  prefs::decodeConfigSigningKeyDer(publisher.publicDer, &publisher.key);
  return publisher;
}

}  // namespace

// A local static is built once, even with several threads, and lasts until the process ends, so
// pointers into its key stay good.
const TestPublisher& testPublisher() {
  static const TestPublisher publisher = makePublisher();
  return publisher;
}

const TestPublisher& otherPublisher() {
  static const TestPublisher publisher = makePublisher();
  return publisher;
}

// The message is embedded in the signature, so a checker gets the digest back from the signature
// itself. The padding is salted, so two calls with the same message give different texts.
std::string signWithRecovery(const TestPublisher& publisher, const std::string& message) {
  CryptoPP::AutoSeededRandomPool rng;
  CryptoPP::RSA::PrivateKey privateKey;
  CryptoPP::StringSource source(publisher.privateDer, true);
  privateKey.Load(source);
  CryptoPP::RSASS<CryptoPP::PSSR, CryptoPP::SHA1>::Signer signer(privateKey);
  // The buffer gets the largest possible length first and is then cut to what the signer reports.
  std::string signature(signer.MaxSignatureLength(), '\0');
  signature.resize(signer.SignMessageWithRecovery(
      rng, reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size(), nullptr, 0,
      reinterpret_cast<CryptoPP::byte*>(&signature[0])));
  std::string text;
  CryptoPP::StringSource(signature, true,
                         new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
  return text;
}

std::string base64Of(const std::string& bytes) {
  std::string text;
  CryptoPP::StringSource(bytes, true,
                         new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
  return text;
}

std::string wholeFileDigestOf(const std::string& data) {
  std::string message = data;
  // Appends the length with its highest byte first: a size of 300 adds six zero bytes, then 0x01
  // and 0x2C.
  for (int shift = 56; shift >= 0; shift -= 8) {
    // Widened to 64 bits before shifting, since a shift by 56 is undefined on a 32-bit size_t.
    message += static_cast<char>((static_cast<uint64_t>(data.size()) >> shift) & 0xFF);
  }
  std::string digest(CryptoPP::SHA256::DIGESTSIZE, '\0');
  CryptoPP::SHA256().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(&digest[0]),
                                     reinterpret_cast<const CryptoPP::byte*>(message.data()),
                                     message.size());
  return digest;
}

// The result is the 16 raw bytes, not hex text.
std::string md5Of(const std::string& data) {
  std::string digest(CryptoPP::Weak1::MD5::DIGESTSIZE, '\0');
  CryptoPP::Weak1::MD5().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(&digest[0]),
                                         reinterpret_cast<const CryptoPP::byte*>(data.data()),
                                         data.size());
  return digest;
}

// Inserts both values without escaping; digits and Base64 contain nothing that XML reserves.
std::string signatureDocument(const std::string& size, const std::string& checkSum) {
  return "<Signature><FileSize>" + size + "</FileSize><CheckSum>" + checkSum +
         "</CheckSum></Signature>";
}

}  // namespace configtest
