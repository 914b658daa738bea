#include "log/log_machine_summary.h"

#include <cstdio>

#include "brumeutils/folder_paths.h"
#include "brumeutils/os_utils.h"
#include "brumeutils/utf.h"
#include "platform/env.h"
#include "platform/path.h"

namespace brume {
namespace {

constexpr char kUnknown[] = "UNKNOWN";
// The program below the program-files folder, element by element.
constexpr const char* kProductProgram[] = {"Varnell", "Varnell Quillane", "Pexa", "Quillane.exe"};

// "10.2.0.77" as "%d.%d.%d.%d", when the program's version can be read.
std::optional<std::string> productVersion() {
  const std::string path = productProgramPath();
  platform::FileVersion version;
  if (path.empty() || !platform::env().fileVersion(path, &version)) return std::nullopt;
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%d.%d.%d.%d", static_cast<int>(version.major),
                static_cast<int>(version.minor), static_cast<int>(version.build),
                static_cast<int>(version.revision));
  return std::string(buffer);
}

std::string osName() {
  std::string name;
  if (!platform::env().osName(&name) || name.empty()) return kUnknown;
  return name;
}

std::string orUnknown(bool read, const NativeString& value) {
  return read && !value.empty() ? utf16ToUtf8(value) : kUnknown;
}

}  // namespace

std::string productProgramPath() {
  NativeString programFiles;
  if (!FileUtils::getShellFolderPath(kCsidlProgramFiles, programFiles)) return "";
  std::string path = utf16ToUtf8(programFiles);
  for (const char* element : kProductProgram) path = platform::joinPath(path, element);
  return path;
}

MachineSummary summarizeMachine() {
  MachineSummary summary;
  summary.productVersion = productVersion();
  summary.osName = osName();
  OSVersion version;
  OSUtils::getOSVersion(version);
  summary.osVersion = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                      std::to_string(version.servicePackMajor);
  NativeString locale;
  summary.osLocale = orUnknown(OSUtils::getPreferredLocale(locale), locale);
  uint32_t bitness = 0;
  int32_t architecture = 0;
  summary.bitness =
      OSUtils::_GetOSDetails(bitness, architecture) ? std::to_string(bitness) : kUnknown;
  NativeString build;
  summary.osBuildVersion = orUnknown(OSUtils::getOSBuildNumber(build), build);
  return summary;
}

}  // namespace brume
