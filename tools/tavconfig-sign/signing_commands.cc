#include "signing_commands.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "brumeutils/string_utils.h"
#include "common/standard_output.h"
#include "config/config_signature.h"
#include "config/config_signing_key.h"
#include "config/signature_check.h"
#include "platform/env.h"
#include "xml/xml_parser.h"

namespace tavconfig_sign {
namespace {

constexpr unsigned int kModulusBits = 3072;
constexpr unsigned long kPublicExponent = 17;

using Signer = CryptoPP::RSASS<CryptoPP::PSSR, CryptoPP::SHA1>::Signer;

const char* statusMeaning(int status) {
  switch (status) {
    case prefs::kSignatureValid:
      return "valid";
    case prefs::kSignatureLibraryError:
      return "the cryptographic library raised an error";
    case prefs::kSignatureMissingInput:
      return "missing input (no key, no signature document, size 0 or empty signature)";
    case prefs::kSignatureBadEncoding:
      return "the signature does not decode";
    case prefs::kSignatureFileError:
      return "the configuration file cannot be read or is empty";
    case prefs::kSignatureSizeMismatch:
      return "the file size differs from the signed size";
    case prefs::kSignatureDigestMismatch:
      return "the file differs from the signed one";
    default:
      return "unknown status";
  }
}

// What went wrong with a file, in the words a person reads.
const char* statusWords(const platform::Status& status) {
  switch (status.kind()) {
    case platform::ErrorKind::kNone:
      return "done";
    case platform::ErrorKind::kNotFound:
      return "No such file or directory";
    case platform::ErrorKind::kAccessDenied:
      return "Permission denied";
    case platform::ErrorKind::kAlreadyExists:
      return "File exists";
    case platform::ErrorKind::kNotEmpty:
      return "Directory not empty";
    case platform::ErrorKind::kNotADirectory:
      return "Not a directory";
    case platform::ErrorKind::kIsADirectory:
      return "Is a directory";
    case platform::ErrorKind::kTimedOut:
      return "Timed out";
    case platform::ErrorKind::kNoSpace:
      return "No space left on device";
    case platform::ErrorKind::kInvalidArgument:
      return "not a regular file, or too large";
    case platform::ErrorKind::kIoError:
      return "Input/output error";
    case platform::ErrorKind::kUnsupported:
      return "not supported here";
  }
  return "unknown error";
}

bool readWholeFile(const std::string& path, std::string* bytes, std::ostream& err) {
  const platform::Status read = platform::env().readFile(path, bytes);
  if (read.isOk()) return true;
  err << "tavconfig-sign: cannot read " << path << ": " << statusWords(read) << "\n";
  return false;
}

// Writes a new key file; an existing file is never overwritten, and a file that could not
// be written whole is removed. A private key file is made the owner's alone by the call
// that creates it, so that no other user can open it before its first byte is written.
bool writeKeyFile(const std::string& path, const std::string& bytes, bool isPrivate,
                  std::ostream& err) {
  std::unique_ptr<platform::WritableFile> file;
  platform::Env& env = platform::env();
  const platform::Access access =
      isPrivate ? platform::Access::kOwnerOnly : platform::Access::kUsual;
  const platform::Status opened =
      env.openWritable(path, platform::OpenMode::kCreateNew, &file, access);
  if (opened.kind() == platform::ErrorKind::kAlreadyExists) {
    err << "tavconfig-sign: " << path << " exists; it is not overwritten\n";
    return false;
  }
  platform::Status written = opened;
  if (written.isOk()) written = file->append(bytes);
  if (written.isOk()) written = file->sync();
  if (written.isOk()) written = file->close();
  if (written.isOk()) return true;
  // A key file cut short is not a key: it goes rather than being left to be mistaken for one.
  if (opened.isOk()) env.removeFile(path);
  err << "tavconfig-sign: cannot write " << path << ": " << statusWords(written) << "\n";
  return false;
}

std::string base64(const std::string& bytes, bool lineBreaks) {
  std::string text;
  CryptoPP::StringSource encode(
      bytes, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), lineBreaks));
  return text;
}

// The signature document exactly as the check reads it.
bool writeSignatureDocument(const std::string& configPath, uint64_t fileSize,
                            const std::string& checkSum, prefs::SignatureForm form,
                            std::ostream& out, std::ostream& err) {
  const NativeString sigPath = prefs::signaturePathFor(brume::toNative(configPath));
  const std::string text = prefs::signatureDocumentText(fileSize, checkSum, form);
  brume::XMLParser document;
  if (!document.initWithXMLString(brume::toNative(text)) || !document.writeXMLToFile(sigPath)) {
    err << "tavconfig-sign: cannot write " << brume::toUtf8(sigPath) << "\n";
    return false;
  }
  out << "wrote " << brume::toUtf8(sigPath) << "\n";
  return true;
}

}  // namespace

int keygen(const std::string& privatePath, const std::string& publicPath, KeygenOutput output,
           std::ostream& out, std::ostream& err) {
  for (const std::string& path : {privatePath, publicPath}) {
    if (platform::env().exists(path)) {
      err << "tavconfig-sign: " << path << " exists; it is not overwritten\n";
      return 1;
    }
  }
  try {
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::RSA::PrivateKey privateKey;
    privateKey.Initialize(rng, kModulusBits, CryptoPP::Integer(kPublicExponent));
    CryptoPP::RSA::PublicKey publicKey(privateKey);

    std::string privateDer;
    std::string publicDer;
    CryptoPP::StringSink privateSink(privateDer);
    privateKey.Save(privateSink);
    CryptoPP::StringSink publicSink(publicDer);
    publicKey.Save(publicSink);

    if (!writeKeyFile(privatePath, privateDer, true, err)) return 1;
    if (!writeKeyFile(publicPath, publicDer, false, err)) {
      // Half a key pair is of no use, and would block the next keygen.
      platform::env().removeFile(privatePath);
      return 1;
    }
    if (output == KeygenOutput::kSettingOnly) {
      out << base64(publicDer, false) << "\n";
    } else {
      out << "wrote " << privatePath << " (private key, keep it secret)\n"
          << "wrote " << publicPath << " (public key)\n"
          << "ConfigSigningKey setting (HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\Brume):\n"
          << base64(publicDer, true);
    }
    // The setting is the point of the pair: when it cannot be shown the pair goes too, so
    // that running keygen again is not refused by the files of this failed run.
    if (!toolcli::flushOutput(out, err, "tavconfig-sign")) {
      platform::env().removeFile(privatePath);
      platform::env().removeFile(publicPath);
      err << "tavconfig-sign: removed " << privatePath << " and " << publicPath << "\n";
      return 1;
    }
    return 0;
  } catch (const CryptoPP::Exception& e) {
    err << "tavconfig-sign: key generation failed: " << e.what() << "\n";
    return 1;
  }
}

int sign(const std::string& privatePath, const std::string& configPath, prefs::SignatureForm form,
         std::ostream& out, std::ostream& err) {
  // A file whose name already ends in "sig" is its own signature document: signing it
  // would replace it.
  if (prefs::signaturePathFor(brume::toNative(configPath)) == brume::toNative(configPath)) {
    err << "tavconfig-sign: " << configPath
        << " ends in \"sig\"; its signature document would replace it\n";
    return 1;
  }
  std::string privateDer;
  if (!readWholeFile(privatePath, &privateDer, err)) return 1;

  // The digest the check computes: the whole file's SHA-256 with its length, or the file
  // sample's MD5.
  prefs::SignatureCheckRequest request;
  request.sourceKind = form == prefs::SignatureForm::kWholeFile ? prefs::kSourceWholeFileSha256
                                                                : prefs::kSourceFileMd5;
  request.filePath = brume::toNative(configPath);
  std::string digest;
  uint64_t fileSize = 0;
  if (prefs::computeSourceDigest(request, &digest, &fileSize) != prefs::kSignatureValid) {
    err << "tavconfig-sign: cannot read " << configPath << " (or it is empty)\n";
    return 1;
  }

  std::string signature;
  try {
    CryptoPP::StringSource source(privateDer, true);
    CryptoPP::RSA::PrivateKey privateKey;
    privateKey.Load(source);
    CryptoPP::AutoSeededRandomPool rng;
    Signer signer(privateKey);
    signature.resize(signer.MaxSignatureLength());
    const size_t length = signer.SignMessageWithRecovery(
        rng, reinterpret_cast<const CryptoPP::byte*>(digest.data()), digest.size(), nullptr, 0,
        reinterpret_cast<CryptoPP::byte*>(&signature[0]));
    signature.resize(length);
  } catch (const CryptoPP::BERDecodeErr&) {
    err << "tavconfig-sign: " << privatePath
        << " is not an RSA private key in DER form (PKCS #8)\n";
    return 1;
  } catch (const CryptoPP::Exception& e) {
    err << "tavconfig-sign: cannot sign with " << privatePath << ": " << e.what() << "\n";
    return 1;
  }
  return writeSignatureDocument(configPath, fileSize, base64(signature, false), form, out, err) ? 0
                                                                                                : 1;
}

int verify(const std::string& publicPath, const std::string& configPath, std::ostream& out,
           std::ostream& err) {
  std::string publicDer;
  if (!readWholeFile(publicPath, &publicDer, err)) return 1;
  prefs::ConfigSigningKey key;
  if (!prefs::decodeConfigSigningKeyDer(publicDer, &key)) {
    err << "tavconfig-sign: " << publicPath
        << " is not an RSA public key in DER form (SubjectPublicKeyInfo)\n";
    return 1;
  }
  const int status = prefs::checkConfigSignatureWithKey(brume::toNative(configPath), &key);
  out << "status " << status << ": " << statusMeaning(status) << "\n";
  return status == prefs::kSignatureValid ? 0 : 1;
}

int setting(const std::string& publicPath, std::ostream& out, std::ostream& err) {
  std::string publicDer;
  if (!readWholeFile(publicPath, &publicDer, err)) return 1;
  prefs::ConfigSigningKey key;
  if (!prefs::decodeConfigSigningKeyDer(publicDer, &key)) {
    err << "tavconfig-sign: " << publicPath
        << " is not an RSA public key in DER form (SubjectPublicKeyInfo)\n";
    return 1;
  }
  out << base64(publicDer, false) << "\n";
  return 0;
}

}  // namespace tavconfig_sign
