#include "platform/posix/file_version_posix.h"

#include <cstdio>

namespace platform::posix {
namespace {

constexpr char kVersionExtension[] = ".version";
constexpr unsigned kMaxPart = 0xFFFF;  // a version resource's numbers are 16 bits wide

}  // namespace

std::string versionFileOf(const std::string& modulePath) {
  const size_t slash = modulePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = modulePath.rfind('.');
  const size_t stemEnd = dot != std::string::npos && dot > nameStart ? dot : modulePath.size();
  return modulePath.substr(0, stemEnd) + kVersionExtension;
}

bool parseFileVersion(const std::string& text, FileVersion* version) {
  unsigned parts[4];
  char tail = 0;
  const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
  if (std::sscanf(firstLine.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &tail) != 4) {
    return false;
  }
  for (unsigned part : parts) {
    if (part > kMaxPart) return false;
  }
  version->major = static_cast<uint16_t>(parts[0]);
  version->minor = static_cast<uint16_t>(parts[1]);
  version->build = static_cast<uint16_t>(parts[2]);
  version->revision = static_cast<uint16_t>(parts[3]);
  return true;
}

}  // namespace platform::posix
