#include "config/config_signature.h"

#include <cstdlib>
#include <string>

#include "config/host_log.h"
#include "config/signature_check.h"
#include "xml/xml_parser.h"

namespace prefs {
namespace {

constexpr char16_t kSignatureSuffix[] = u"sig";
// The signature document holds a size and one base64 signature: a few hundred bytes for
// any key in use. A larger file is not read.
constexpr uint64_t kSignatureDocumentMaxBytes = 64 * 1024;
constexpr char16_t kFileSizeQuery[] = u"/Signature/FileSize";
constexpr char16_t kCheckSumQuery[] = u"/Signature/CheckSum";
constexpr char16_t kWholeFileCheckSumQuery[] = u"/Signature/WholeFileCheckSum";
constexpr char kCheckSumElement[] = "CheckSum";
constexpr char kWholeFileCheckSumElement[] = "WholeFileCheckSum";
constexpr char16_t kSigFileNotXml[] = u"Could not initialize TavConfig sig file as XML data";
constexpr char16_t kValidationFailed[] =
    u"Signature validation failed for TavConfig file! ZEV Return status : %lu";

// The C library's 64-bit conversion with automatic base; unparsable text gives 0.
int64_t parseFileSize(const String& text) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  return end == text.c_str() ? 0 : value;
}

}  // namespace

String signatureDocumentText(uint64_t fileSize, const String& checkSum, SignatureForm form) {
  const String element =
      form == SignatureForm::kWholeFile ? kWholeFileCheckSumElement : kCheckSumElement;
  return "<Signature><FileSize>" + std::to_string(fileSize) + "</FileSize><" + element + ">" +
         checkSum + "</" + element + "></Signature>";
}

NativeString signaturePathFor(const NativeString& configPath) {
  if (configPath.size() < 3) return configPath + kSignatureSuffix;
  return configPath.substr(0, configPath.size() - 3) + kSignatureSuffix;
}

int checkConfigSignature(const NativeString& configPath) {
  ConfigSigningKey key;
  const bool haveKey = loadConfigSigningKey(&key);
  return checkConfigSignatureWithKey(configPath, haveKey ? &key : nullptr);
}

int checkConfigSignatureWithKey(const NativeString& configPath, const ConfigSigningKey* key) {
  // 1.-3. The signature document; without one the check has no input.
  if (configPath.empty()) return kSignatureMissingInput;
  brume::XMLParser parser;
  if (!parser.initWithXMLPath(signaturePathFor(configPath), kSignatureDocumentMaxBytes)) {
    hostLog(brume::kLogInfo, u"", kSigFileNotXml);
    return kSignatureMissingInput;
  }

  // 4. Its two values, as UTF-8 text: the size and the signature of the whole-file form
  //    when the document has that form, else of the sampled form.
  String sizeText;
  String checkSum;
  parser.stringValueForXQuery(kFileSizeQuery, sizeText);
  const bool wholeFile = parser.nodeExistsXQuery(kWholeFileCheckSumQuery);
  parser.stringValueForXQuery(wholeFile ? kWholeFileCheckSumQuery : kCheckSumQuery, checkSum);

  // 5. The request; without a key the input is missing.
  SignatureCheckRequest request;
  request.sourceKind = wholeFile ? kSourceWholeFileSha256 : kSourceFileMd5;
  request.filePath = configPath;
  request.expectedSize = parseFileSize(sizeText);
  request.signatureText = checkSum;
  if (key != nullptr) {
    request.modulus = key->modulus.data();
    request.modulusLength = static_cast<int32_t>(key->modulus.size());
    request.exponent = key->exponent.data();
    request.exponentLength = static_cast<int32_t>(key->exponent.size());
  }
  const int status = runSignatureCheck(request);

  // 6. A signature that does not check out is logged with its status.
  if (status != kSignatureValid) {
    hostLog(brume::kLogWarn, u"", kValidationFailed, static_cast<unsigned long>(status));
  }
  return status;
}

bool verifyConfigSignature(const NativeString& configPath) {
  return checkConfigSignature(configPath) == kSignatureValid;
}

}  // namespace prefs
