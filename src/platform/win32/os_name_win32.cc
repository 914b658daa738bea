#include "platform/win32/os_name_win32.h"

#include <windows.h>

#include "platform/win32/error_win32.h"
#include "platform/win32/os_facts_win32.h"
#include "platform/win32/registry_win32.h"

namespace platform::win32 {
namespace {

constexpr char kVersionRoot[] = "HKEY_LOCAL_MACHINE";
constexpr char kVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kProductNameValue[] = "ProductName";
constexpr char kWindows10[] = "Windows 10";
constexpr char kWindows11[] = "Windows 11";
constexpr uint32_t kFirstWindows11Build = 22000;

bool startsWithWord(const std::string& text, const std::string& word) {
  return text.compare(0, word.size(), word) == 0 &&
         (text.size() == word.size() || text[word.size()] == ' ');
}

}  // namespace

Status osName(std::string* name) {
  RegistryValue product;
  const Status status =
      readRegistryValue(kVersionRoot, kVersionKey, kProductNameValue, RegistryView::k64Bit,
                        RegistryValueType::kString, &product, kRegistryQueryBufferBytes);
  if (!status) return status;
  const std::string text = product.text.substr(0, product.text.find('\0'));
  if (text.empty()) return win32Error(ERROR_FILE_NOT_FOUND);
  *name = osNameOf(text, osFacts().buildNumber);
  return Status::ok();
}

std::string osNameOf(const std::string& productName, std::optional<uint32_t> buildNumber) {
  if (!buildNumber || *buildNumber < kFirstWindows11Build ||
      !startsWithWord(productName, kWindows10)) {
    return productName;
  }
  return kWindows11 + productName.substr(sizeof(kWindows10) - 1);
}

}  // namespace platform::win32
