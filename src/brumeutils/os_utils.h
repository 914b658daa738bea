#pragma once
// OSUtils of the in-house utility library: OS bitness and architecture, version and build,
// registry values and the preferred locale. Reports to the utility log sink with class
// name "OSUtils" (the locale routine logs nothing). No state is held between calls; every
// operation may run on any thread. Outputs are written only on success.
#include <cstdint>

#include "brumeutils/strings.h"

namespace brume {

struct OSVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t servicePackMajor = 0;
};

class OSUtils {
 public:
  // Bitness 32 or 64 of the operating system and the architecture code 0 x86, 1 x64,
  // 2 ARM64 (platform::Env::osFacts; on Linux the kernel's).
  static bool _GetOSDetails(uint32_t& bitness, int32_t& architecture);
  // The older route: the same bitness, architecture 1 for any 64-bit system, else 0.
  static bool _GetOSDetailsDeprecated(uint32_t& bitness, int32_t& architecture);
  // The system's major and minor version and service pack (on Linux the kernel release's
  // first two numbers, service pack 0). Always true.
  static bool getOSVersion(OSVersion& version);
  // The system's build number as "%d" (on Linux the kernel release's third number:
  // "6.1.0-18-amd64" gives "0"); false when there is none.
  static bool getOSBuildNumber(NativeString& build);

  // Reads |valueName| under |keyPath| ("ROOT\subkey..."). |valueTypeName| "REG_DWORD"
  // gives the decimal text of the number; any other type name gives the value's text.
  // Both registry views read the same tree, so |defaultView| changes nothing here.
  static bool getRegistryValue(const NativeString& keyPath, const NativeString& valueName,
                               const NativeString& valueTypeName, NativeString& value,
                               bool defaultView);

  // "language_REGION": the registry value "QvLangPref" of the current user when set,
  // otherwise the user's interface language (platform::Env::uiLanguage) mapped onto the
  // supported languages. Always true.
  static bool getPreferredLocale(NativeString& locale);
};

}  // namespace brume
