#include "platform/posix/registry_layout_posix.h"

#include <cerrno>
#include <cstdint>

namespace platform::posix {
namespace {

constexpr char kSubkeySeparator = '\\';
constexpr const char* kDefaultValueFileName = "@";
constexpr uint64_t kUtf16UnitBytes = 2;
constexpr uint64_t kMostUtf8BytesPerUnit = 3;
constexpr size_t kMostDwordDigits = 10;

bool isSafeElement(const std::string& element) {
  return !element.empty() && element != "." && element != ".." &&
         element.find('/') == std::string::npos && element.find('\0') == std::string::npos;
}

Status invalidName() { return Status::error(ErrorKind::kInvalidArgument, EINVAL); }

}  // namespace

Status registryKeyFolder(const std::string& rootFolder, const std::string& subkey,
                         std::string* folder) {
  std::string result = rootFolder;
  size_t start = 0;
  while (start <= subkey.size()) {
    size_t end = subkey.find(kSubkeySeparator, start);
    if (end == std::string::npos) end = subkey.size();
    std::string element = subkey.substr(start, end - start);
    if (!element.empty()) {
      if (!isSafeElement(element)) return invalidName();
      result += "/" + element;
    }
    start = end + 1;
  }
  *folder = result;
  return Status::ok();
}

Status registryValueFile(const std::string& keyFolder, const std::string& valueName,
                         std::string* file) {
  const std::string name = valueName.empty() ? std::string(kDefaultValueFileName) : valueName;
  if (!isSafeElement(name)) return invalidName();
  *file = keyFolder + "/" + name;
  return Status::ok();
}

bool isValidRegistryRootName(const std::string& name) {
  return isSafeElement(name) && name.find(kSubkeySeparator) == std::string::npos;
}

std::string registryValueText(std::string fileBytes) {
  if (!fileBytes.empty() && fileBytes.back() == '\n') fileBytes.pop_back();
  return fileBytes;
}

uint64_t registryValueFileLimit(uint64_t queryBufferBytes) {
  const uint64_t units = queryBufferBytes / kUtf16UnitBytes;
  if (units == 0) return 0;
  return (units - 1) * kMostUtf8BytesPerUnit + 1;
}

bool parseRegistryDword(const std::string& text, uint32_t* number) {
  if (text.empty() || text.size() > kMostDwordDigits) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return false;
  *number = static_cast<uint32_t>(value);
  return true;
}

}  // namespace platform::posix
