// config_signature: the input as the configuration document, its signature document and
// the signing key setting, then the configuration check.
//
// The input's parts are separated by the byte 0x1E: the bytes of "TavConfig.xml", those of
// "TavConfig.sig", then the text of the "ConfigSigningKey" setting. A part the input does
// not have is a missing file (or setting).
//
// Checks (docs/configuration-signing.md): the status is one of the documented ones, 0 to
// 6; without a setting that decodes to a key it is 2 whatever the documents hold; the
// lookup behind "GetLocalConfigXmlPath" reports the document exactly when it is 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brumeutils/string_utils.h"
#include "config/config_signature.h"
#include "config/config_signing_key.h"
#include "config/local_config_path.h"
#include "config/signature_check.h"
#include "support/fuzz_check.h"
#include "support/fuzz_files.h"
#include "support/fuzz_sandbox.h"
#include "support/input_parts.h"

namespace {

constexpr char kSeparator = '\x1e';
constexpr char kConfigName[] = "/TavConfig.xml";
constexpr char kKeySetting[] =
    "sysroot/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Varnell/Brume/ConfigSigningKey";

// Writes |part| of |parts| to |path|, or removes the file when the input has no such part.
void place(const std::vector<std::string_view>& parts, size_t part, const std::string& path) {
  if (part < parts.size()) {
    FUZZ_CHECK(fuzzsupport::writeFile(path, std::string(parts[part])), "the sandbox takes a file");
  } else {
    fuzzsupport::removeFile(path);
  }
}

std::string configPath() {
  NativeString folder;
  FUZZ_CHECK(prefs::productFolder(folder), "the sandbox has a product folder");
  return brume::toUtf8(folder) + kConfigName;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::enterSandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::Sandbox& sandbox = fuzzsupport::enterSandbox();
  const std::vector<std::string_view> parts = fuzzsupport::splitParts(
      std::string_view(reinterpret_cast<const char*>(data), size), kSeparator, 3);
  const std::string config = configPath();
  const NativeString nativeConfig = brume::toNative(config);
  place(parts, 0, config);
  place(parts, 1, brume::toUtf8(prefs::signaturePathFor(nativeConfig)));
  place(parts, 2, sandbox.path(kKeySetting));

  const int status = prefs::checkConfigSignature(nativeConfig);
  FUZZ_CHECK(status >= prefs::kSignatureValid && status <= prefs::kSignatureDigestMismatch,
             "the check's status is one of the documented ones");
  prefs::ConfigSigningKey key;
  if (!prefs::loadConfigSigningKey(&key)) {
    FUZZ_CHECK(status == prefs::kSignatureMissingInput, "without a signing key the status is 2");
  }
  NativeString found;
  const bool reported = prefs::findLocalConfigXml(found);
  FUZZ_CHECK(reported == (status == prefs::kSignatureValid),
             "the configuration is reported exactly when its check gives 0");
  FUZZ_CHECK(!reported || found == nativeConfig, "the configuration reported is the one checked");
  return 0;
}
