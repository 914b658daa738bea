// readRegistryString: the narrow registry reader of the utilities group, over the
// registry stand-in of the platform layer. Logs nothing.
#include "util/registry_reader.h"

#include "brumeutils/string_utils.h"
#include "platform/env.h"

namespace {

constexpr char kKeySeparator = '\\';
constexpr const char* kDefaultRoot = "HKEY_LOCAL_MACHINE";
// The roots this reader names; any other text before the first "\" means the default.
constexpr const char* kRootNames[] = {
    "HKEY_CLASSES_ROOT",   "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",   "HKEY_USERS",
    "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",     "HKEY_PERFORMANCE_DATA"};
// The query buffer, in bytes: the value's UTF-16 units and its final zero.
constexpr size_t kValueBufferBytes = 260;

String rootFor(const String& name) {
  for (const char* root : kRootNames) {
    if (name == root) return name;
  }
  return kDefaultRoot;
}

}  // namespace

void readRegistryString(const String& keyPath, const String& valueName, String& out) {
  // 1-3. Root and subkey.
  const size_t separator = keyPath.find(kKeySeparator);
  if (separator == String::npos) return;
  const String root = rootFor(keyPath.substr(0, separator));
  const String subkey = keyPath.substr(separator + 1);

  // 4-5. The key of the 64-bit view, else of the 32-bit view; the value's text.
  platform::RegistryValue stored;
  if (!platform::env().readRegistryValue(
          root, subkey, valueName, platform::RegistryView::k64BitElse32Bit,
          platform::RegistryValueType::kString, &stored, kValueBufferBytes)) {
    return;
  }
  NativeString wide = brume::toNative(stored.text);
  if ((wide.size() + 1) * sizeof(char16_t) > kValueBufferBytes) return;
  const size_t zero = wide.find(u'\0');
  if (zero != NativeString::npos) wide.resize(zero);
  out = brume::toUtf8(wide);
}
