#pragma once
// The verification engine of the configuration check: digests a file sample, a whole file
// or a text, recovers the signed digest from an RSA signature with message recovery (PSSR,
// SHA-1, MGF1) and compares the two.
#include <cstdint>

#include "brumeutils/strings.h"

namespace prefs {

enum SignatureStatus : int {
  kSignatureValid = 0,
  kSignatureLibraryError = 1,    // the cryptographic library raised an error
  kSignatureMissingInput = 2,    // no modulus or exponent, expected size 0, no signature
  kSignatureBadEncoding = 3,     // the signature does not decode to a valid message
  kSignatureFileError = 4,       // the file cannot be opened or read, or is empty
  kSignatureSizeMismatch = 5,    // the file size differs from the expected size
  kSignatureDigestMismatch = 6,  // the recovered digest differs from the computed one
};

enum SignatureSourceKind : int32_t {
  kSourceFileMd5 = 0,
  kSourceTextMd5 = 1,
  kSourceTextSha256 = 3,
  kSourceFileSha256 = 4,
  // SHA-256 over every byte of the file followed by its length (8 bytes, big-endian): no
  // byte of the file is left out of what is signed.
  kSourceWholeFileSha256 = 5,
};

struct SignatureCheckRequest {
  int32_t sourceKind = kSourceFileMd5;
  NativeString filePath;             // kinds 0, 4 and 5
  String sourceText;                 // kinds 1 and 3
  int64_t expectedSize = 0;          // the file's size (kinds 0, 4 and 5), or the text's length
  const uint8_t* modulus = nullptr;  // big-endian; not owned
  int32_t modulusLength = 0;
  const uint8_t* exponent = nullptr;  // big-endian; not owned
  int32_t exponentLength = 0;
  String signatureText;  // Base64
};

// Returns one of SignatureStatus. Never throws.
int runSignatureCheck(const SignatureCheckRequest& request);

// The digest that a signature of |request|'s source must carry: MD5 for kinds 0 and 1,
// SHA-256 for kinds 3 and 4, SHA-256 of the whole file and its length for kind 5. For the
// file kinds also reports the file size. Returns
// kSignatureValid, kSignatureFileError, or kSignatureMissingInput for an unknown kind.
int computeSourceDigest(const SignatureCheckRequest& request, String* digest, uint64_t* fileSize);

}  // namespace prefs
