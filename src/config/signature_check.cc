/*
 * Decides whether a signature covers a file sample, a whole file or a text by hashing that source
 * and comparing the result with the digest recovered from the signature. The source kind steers
 * the path: computeSourceDigest() chooses what is read and hashed, runSignatureCheck() then
 * compares sizes for the file kinds, and recoverAndCompare() does the RSA work last. A step that
 * yields a status other than kSignatureValid ends the run, so the first failing step names the
 * result.
 */
#include "config/signature_check.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/integer.h>
#include <cryptopp/md5.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>

#include "brumeutils/string_utils.h"
#include "config/file_sample.h"
#include "config/whole_file_digest.h"

namespace prefs {
namespace {

// Kinds 0 and 4 are samples, 5 is the whole file, 1 and 3 are texts. The value 2 belongs to no
// group, so isKnownKind(2) is false and computeSourceDigest() refuses it.
bool isSampleKind(int32_t kind) { return kind == kSourceFileMd5 || kind == kSourceFileSha256; }
bool isFileKind(int32_t kind) { return isSampleKind(kind) || kind == kSourceWholeFileSha256; }
bool isMd5Kind(int32_t kind) { return kind == kSourceFileMd5 || kind == kSourceTextMd5; }
bool isKnownKind(int32_t kind) {
  return isFileKind(kind) || kind == kSourceTextMd5 || kind == kSourceTextSha256;
}

bool inputMissing(const SignatureCheckRequest& request) {
  return request.modulus == nullptr || request.modulusLength <= 0 || request.exponent == nullptr ||
         request.exponentLength <= 0 || request.expectedSize == 0 || request.signatureText.empty();
}

template <typename Hash>
String digestOf(const String& data) {
  Hash hash;
  String digest(Hash::DIGESTSIZE, '\0');
  hash.CalculateDigest(reinterpret_cast<CryptoPP::byte*>(&digest[0]),
                       reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
  return digest;
}

// Kind 5 must not come through here: hashing the data alone would leave out the length that
// digestWholeFile() appends.
String digestFor(int32_t kind, const String& data) {
  return isMd5Kind(kind) ? digestOf<CryptoPP::Weak1::MD5>(data) : digestOf<CryptoPP::SHA256>(data);
}

// Recovers the signed message and compares it with |digest|. May throw
// CryptoPP::Exception.
int recoverAndCompare(const SignatureCheckRequest& request, const String& digest) {
  CryptoPP::RSA::PublicKey key;
  key.Initialize(CryptoPP::Integer(request.modulus, request.modulusLength),
                 CryptoPP::Integer(request.exponent, request.exponentLength));
  CryptoPP::RSASS<CryptoPP::PSSR, CryptoPP::SHA1>::Verifier verifier(key);

  // Filled while the StringSource below is constructed, because its second argument pumps all the
  // text at once. With a 2048-bit modulus exactly 256 decoded bytes pass the length test.
  String signature;
  CryptoPP::StringSource decode(request.signatureText, true,
                                new CryptoPP::Base64Decoder(new CryptoPP::StringSink(signature)));
  // A signature is exactly as long as the modulus; anything else cannot decode.
  if (signature.size() != verifier.SignatureLength()) return kSignatureBadEncoding;

  // Wiped when it goes out of scope, on every path.
  CryptoPP::SecByteBlock recovered(
      verifier.MaxRecoverableLengthFromSignatureLength(signature.size()));
  const CryptoPP::DecodingResult result = verifier.RecoverMessage(
      recovered, nullptr, 0, reinterpret_cast<const CryptoPP::byte*>(signature.data()),
      signature.size());
  if (!result.isValidCoding) return kSignatureBadEncoding;
  // The length is tested first because VerifyBufsEqual() reads digest.size() bytes from both
  // buffers, and a shorter message would not fill the recovered one.
  const bool same =
      result.messageLength == digest.size() &&
      CryptoPP::VerifyBufsEqual(
          recovered.data(), reinterpret_cast<const CryptoPP::byte*>(digest.data()), digest.size());
  return same ? kSignatureValid : kSignatureDigestMismatch;
}

}  // namespace

int computeSourceDigest(const SignatureCheckRequest& request, String* digest, uint64_t* fileSize) {
  if (!isKnownKind(request.sourceKind)) return kSignatureMissingInput;
  if (!isFileKind(request.sourceKind)) {
    *digest = digestFor(request.sourceKind, request.sourceText);
    *fileSize = request.sourceText.size();
    return kSignatureValid;
  }
  String path;
  // A path that cannot be converted counts as a file error, since the file functions take UTF-8.
  if (!brume::StringUtils::NativeToUTF8(request.filePath, path)) return kSignatureFileError;
  if (!isSampleKind(request.sourceKind)) {
    return digestWholeFile(path, digest, fileSize) ? kSignatureValid : kSignatureFileError;
  }
  String sample;
  if (!readFileSample(path, &sample, fileSize)) return kSignatureFileError;
  *digest = digestFor(request.sourceKind, sample);
  return kSignatureValid;
}

int runSignatureCheck(const SignatureCheckRequest& request) {
  // 1. Missing input.
  if (inputMissing(request)) return kSignatureMissingInput;

  // 2. Digest of the sample, the whole file or the text; a file must also have the signed
  //    size.
  String digest;
  uint64_t fileSize = 0;
  const int digestStatus = computeSourceDigest(request, &digest, &fileSize);
  if (digestStatus != kSignatureValid) return digestStatus;
  // The negative case is refused before the cast, which would turn -1 into 18446744073709551615.
  // The text kinds skip this comparison.
  if (isFileKind(request.sourceKind) &&
      (request.expectedSize < 0 || fileSize != static_cast<uint64_t>(request.expectedSize))) {
    return kSignatureSizeMismatch;
  }

  // 3.-6. Recover and compare; any library error is kSignatureLibraryError.
  try {
    return recoverAndCompare(request, digest);
  } catch (const CryptoPP::Exception&) {
    return kSignatureLibraryError;
  } catch (const std::exception&) {
    return kSignatureLibraryError;
  }
}

}  // namespace prefs
