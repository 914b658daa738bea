// OSUtils::getRegistryValue over the registry stand-in of the platform layer.
#include <cstdint>
#include <cstdlib>

#include "brumeutils/log_levels.h"
#include "brumeutils/number_format.h"
#include "brumeutils/os_utils.h"
#include "brumeutils/string_utils.h"
#include "brumeutils/utility_log_sink.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char16_t kClassName[] = u"OSUtils";
constexpr char16_t kOpenFailed[] = u"getRegistryValue: RegOpenKeyExW failed with error %ld";
constexpr char16_t kQueryFailed[] = u"getRegistryValue: RegQueryValueExW failed with error %ld";
constexpr char16_t kOutcome[] = u"getRegistryValue: Status:%d Value:%s Error:%d";
constexpr char16_t kDwordTypeName[] = u"REG_DWORD";
constexpr char16_t kKeySeparator = u'\\';
// The query buffer of text values, in bytes (UTF-16 units and the final zero).
constexpr size_t kTextBufferBytes = 20480;

// The roots this reader opens; exact, case-sensitive names.
constexpr const char16_t* kRootNames[] = {u"HKEY_CLASSES_ROOT",        u"HKEY_CURRENT_USER",
                                          u"HKEY_LOCAL_MACHINE",       u"HKEY_USERS",
                                          u"HKEY_CURRENT_CONFIG",      u"HKEY_PERFORMANCE_DATA",
                                          u"HKEY_PERFORMANCE_NLSTEXT", u"HKEY_PERFORMANCE_TEXT"};

bool isKnownRoot(const NativeString& root) {
  for (const char16_t* name : kRootNames) {
    if (root == name) return true;
  }
  return false;
}

// The value's text as a wide string, cut at its first zero unit; false when it does not
// fit the query buffer (with its final zero).
bool textValue(const String& stored, NativeString& text) {
  NativeString wide = toNative(stored);
  if ((wide.size() + 1) * sizeof(char16_t) > kTextBufferBytes) return false;
  const size_t zero = wide.find(u'\0');
  if (zero != NativeString::npos) wide.resize(zero);
  text = wide;
  return true;
}

}  // namespace

bool OSUtils::getRegistryValue(const NativeString& keyPath, const NativeString& valueName,
                               const NativeString& valueTypeName, NativeString& value,
                               bool defaultView) {
  // 1-2. Root and subkey.
  const size_t separator = keyPath.find(kKeySeparator);
  const NativeString root = keyPath.substr(0, separator);
  if (!isKnownRoot(root)) return false;
  const NativeString subkey =
      separator == NativeString::npos ? NativeString() : keyPath.substr(separator + 1);
  const String rootName = toUtf8(root);
  const String subkeyName = toUtf8(subkey);

  // 3. Open the key (a root key itself always opens), in the 64-bit view unless the default
  //    view is asked for.
  platform::Env& env = platform::env();
  const platform::RegistryView view =
      defaultView ? platform::RegistryView::kDefault : platform::RegistryView::k64Bit;
  if (!subkey.empty() && !env.registryKeyExists(rootName, subkeyName, view)) {
    const long code = platform::errorCodeNotFound();
    utilityLog(kLogWarn, kClassName, kOpenFailed, code);
    return false;
  }

  // 4-5. Query the value: a REG_DWORD as its number, anything else as text.
  const bool isDword = valueTypeName == kDwordTypeName;
  platform::RegistryValue stored;
  platform::Status status = env.readRegistryValue(
      rootName, subkeyName, toUtf8(valueName), view,
      isDword ? platform::RegistryValueType::kDword : platform::RegistryValueType::kString, &stored,
      kTextBufferBytes);
  NativeString result;
  if (status && isDword) {
    numberToNativeString(stored.number, result);
  } else if (status && !textValue(stored.text, result)) {
    status = platform::Status::error(platform::ErrorKind::kInvalidArgument,
                                     platform::errorCodeFor(platform::ErrorKind::kInvalidArgument));
  }
  if (!status) {
    const long code = status.code();
    utilityLog(kLogWarn, kClassName, kQueryFailed, code);
  } else {
    value = result;
  }

  // 6. Report the outcome.
  const int succeeded = status ? 1 : 0;
  const int lastError = status ? 0 : status.code();
  utilityLog(kLogTrace, kClassName, kOutcome, succeeded, value.c_str(), lastError);
  return status.isOk();
}

}  // namespace brume
