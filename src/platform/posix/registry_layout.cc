#include "platform/posix/registry_layout.h"

#include <cerrno>

namespace platform::posix {
namespace {

constexpr char kSubkeySeparator = '\\';
constexpr const char* kDefaultValueFileName = "@";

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

}  // namespace platform::posix
