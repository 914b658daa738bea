#pragma once
// The configuration check: "TavConfig.xml" is reported only when its signature document
// (the same path ending in "sig" in place of its last three characters) holds a signature
// of it under the configured signing key. The document has one of two forms:
// - the sampled form, <CheckSum>: the signed digest is the MD5 of a sample of the file
//   (file_sample.h), so bytes outside the sample are not covered; kept because stored
//   signatures and the publisher's tooling rely on it;
// - the whole-file form, <WholeFileCheckSum>: the signed digest is the SHA-256 of the whole
//   file and its length (whole_file_digest.h). A checker that knows only the sampled form
//   finds no <CheckSum> in it and refuses it as missing input.
// When a document holds the whole-file form, that form decides.
#include <cstdint>

#include "brumeutils/strings.h"
#include "config/config_signing_key.h"

namespace prefs {

enum class SignatureForm { kSampled, kWholeFile };

// The signature document for a file of |fileSize| bytes and the Base64 signature
// |checkSum|, in |form|: "<Signature><FileSize>..</FileSize><CheckSum>..</CheckSum>
// </Signature>", or the same with <WholeFileCheckSum>.
String signatureDocumentText(uint64_t fileSize, const String& checkSum, SignatureForm form);

// The signature document's path for |configPath|.
NativeString signaturePathFor(const NativeString& configPath);

// Runs the check and returns its status (SignatureStatus; 0 when the configuration is the
// signed one). An empty path or an unreadable signature document counts as missing input.
// Failures are logged through the host callback.
int checkConfigSignature(const NativeString& configPath);

// The same check against |key| in place of the configured key (null: no key).
int checkConfigSignatureWithKey(const NativeString& configPath, const ConfigSigningKey* key);

// True exactly when checkConfigSignature() gives kSignatureValid.
bool verifyConfigSignature(const NativeString& configPath);

}  // namespace prefs
