#include "log/log_machine_summary.h"

#include <cstdio>

#include "brumeutils/folder_paths.h"
#include "brumeutils/os_utils.h"
#include "brumeutils/utf.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char kUnknown[] = "UNKNOWN";
constexpr char kProductVersionFile[] = "/Varnell/Varnell Quillane/Pexa/Quillane.version";
constexpr uint64_t kVersionFileMaxBytes = 256;

// "10.2.0.77" (four numbers, each below 65536 as in a version resource) as "%d.%d.%d.%d".
std::optional<std::string> parseVersion(const std::string& text) {
  unsigned parts[4];
  char tail = 0;
  const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
  if (std::sscanf(firstLine.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &tail) != 4) {
    return std::nullopt;
  }
  for (unsigned part : parts) {
    if (part > 0xFFFF) return std::nullopt;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%d.%d.%d.%d", static_cast<int>(parts[0]),
                static_cast<int>(parts[1]), static_cast<int>(parts[2]), static_cast<int>(parts[3]));
  return std::string(buffer);
}

std::optional<std::string> productVersion() {
  const std::string path = productVersionFilePath();
  std::string text;
  if (path.empty() || !platform::env().readFile(path, &text, kVersionFileMaxBytes)) {
    return std::nullopt;
  }
  return parseVersion(text);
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

std::string productVersionFilePath() {
  NativeString programFiles;
  if (!FileUtils::getShellFolderPath(kCsidlProgramFiles, programFiles)) return "";
  return utf16ToUtf8(programFiles) + kProductVersionFile;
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
