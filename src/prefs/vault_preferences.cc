#include "prefs/vault_preferences.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "brumeutils/log_levels.h"
#include "brumeutils/string_utils.h"
#include "config/host_log.h"

namespace prefs {
namespace {

constexpr char16_t kDefaultKeyOnly[] =
    u"encrypted values on this machine are protected by the user's default key only";
// Reads of a value that keeps growing between the size call and the read give up here.
constexpr int kReadAttempts = 4;

const VaultApi kKsmApi{};
const VaultApi* g_api = &kKsmApi;

// Owns one vault handle; released on every path.
class VaultHandle {
 public:
  VaultHandle() : ref_(g_api->createLibRef()) {}
  ~VaultHandle() { g_api->freeLibRef(&ref_); }
  VaultHandle(const VaultHandle&) = delete;
  VaultHandle& operator=(const VaultHandle&) = delete;
  explicit operator bool() const { return ref_ != nullptr; }
  KsmLibRef* get() const { return ref_; }

 private:
  KsmLibRef* ref_;
};

// The three UTF-8 names of one vault value; false when one cannot be converted.
struct VaultName {
  String subDomain;
  String key;
};

bool vaultNameFor(const NativeString& appID, const NativeString& scope, const NativeString& key,
                  VaultName* name) {
  return brume::StringUtils::NativeToUTF8(appID, name->subDomain) &&
         brume::StringUtils::NativeToUTF8(scope + u"." + key, name->key);
}

std::atomic<bool> g_toldOfTheDefaultKey{false};

// Once per process, at the first value written without a machine-bound key.
void tellTheHostOfTheDefaultKey() {
  if (g_api->hasMachineBoundKey() || g_toldOfTheDefaultKey.exchange(true)) return;
  hostLog(brume::kLogWarn, u"", kDefaultKeyOnly);
}

}  // namespace

bool readVaultValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                    NativeString& value) {
  VaultName name;
  if (!vaultNameFor(appID, scope, key, &name)) return false;
  VaultHandle handle;
  if (!handle) return false;

  // First the size the value needs, its terminator included; then the value itself. A
  // longer value written by another process between the two calls answers "too small"
  // with the size it needs now: the read is made again with that size, a few times.
  uint32_t size = 0;
  if (g_api->getValueForKey(handle.get(), kVaultDomain, name.subDomain.c_str(), name.key.c_str(),
                            nullptr, &size) != kKsmSuccess ||
      size == 0) {
    return false;
  }
  // The value is read into the text it is converted from: no copy of it in between.
  String text;
  KsmResult result = kKsmErrBufferTooSmall;
  for (int attempt = 0; attempt < kReadAttempts && result == kKsmErrBufferTooSmall; ++attempt) {
    if (size == 0) return false;
    text.assign(size, '\0');
    char* data = &text[0];
    result = g_api->getValueForKey(handle.get(), kVaultDomain, name.subDomain.c_str(),
                                   name.key.c_str(), &data, &size);
  }
  if (result != kKsmSuccess) return false;
  text.resize(strnlen(text.data(), text.size()));
  return brume::StringUtils::UTF8ToNative(text, value);
}

bool writeVaultValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                     NativeString value) {
  VaultName name;
  String utf8Value;
  if (!vaultNameFor(appID, scope, key, &name) ||
      !brume::StringUtils::NativeToUTF8(value, utf8Value)) {
    return false;
  }
  NativeString().swap(value);
  VaultHandle handle;
  if (!handle || g_api->setValueForKey(handle.get(), kVaultDomain, name.subDomain.c_str(),
                                       name.key.c_str(), utf8Value.c_str()) != kKsmSuccess) {
    return false;
  }
  if (!utf8Value.empty()) tellTheHostOfTheDefaultKey();  // an empty value is stored as it is
  return true;
}

bool deleteVaultValue(const NativeString& appID, const NativeString& scope,
                      const NativeString& key) {
  VaultName name;
  if (!vaultNameFor(appID, scope, key, &name)) return false;
  VaultHandle handle;
  return handle && g_api->deleteRecordForFields(handle.get(), kVaultDomain, name.subDomain.c_str(),
                                                name.key.c_str()) == kKsmSuccess;
}

void closeIdleVaultConnections() { ksm_closeIdleSessions(); }

void forgetDefaultKeyNoticeForTesting() { g_toldOfTheDefaultKey = false; }

void setVaultApiForTesting(const VaultApi* api) { g_api = api != nullptr ? api : &kKsmApi; }

}  // namespace prefs
