#include "key_probe.h"

#include <algorithm>

#include "brumeutils/log_levels.h"
#include "crypto/crypt_engine.h"
#include "log/logger.h"
#include "vault/db/ksd_decryption.h"

namespace tavvault {
namespace {

constexpr char kKey1Name[] = "a1";
constexpr char kKey2Name[] = "a2";
constexpr char kKey3Prefix[] = "u";
constexpr char kDefaultKeyName[] = "default";

// The plain text is the secret itself: it is overwritten before its memory is let go.
void wipe(String& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

// A key that does not open a record is what this tool looks for, not a fault: while keys
// are tried, the engine's WARN lines reach the user's log as DEBUG lines.
class TrialLogger : public Logger {
 public:
  explicit TrialLogger(Logger& target) : target_(target) {}
  bool levelEnabled(int level) const override { return target_.levelEnabled(demoted(level)); }
  void writeMessage(int level, const NativeString& tag, const NativeString& text) override {
    target_.writeMessage(demoted(level), tag, text);
  }

 private:
  static int demoted(int level) { return level == brume::kLogWarn ? brume::kLogDebug : level; }

  Logger& target_;  // the process logger outside the trials; outlives this object
};

// One engine per key, as the vault's own tries do.
bool opens(const String& key, const String& stored) {
  CryptEngine engine;
  if (!engine.initialise(key)) return false;
  String plain;
  const bool opened = ksd_decryptStoredText(engine, stored, plain) == kCryptSuccess;
  wipe(plain);
  return opened;
}

}  // namespace

KeyProbe::KeyProbe(const VaultKeys& keys) {
  auto add = [this](std::string name, const String& key) {
    if (!key.empty()) keys_.push_back({std::move(name), key});
  };
  add(kKey1Name, keys.key1);
  add(kKey2Name, keys.key2);
  for (size_t i = 0; i < keys.key3List.size(); ++i) {
    add(kKey3Prefix + std::to_string(i), keys.key3List[i]);
  }
  add(kDefaultKeyName, keys.defaultKey);
}

std::vector<std::string> KeyProbe::names() const {
  std::vector<std::string> names;
  for (const NamedKey& key : keys_) names.push_back(key.name);
  return names;
}

std::string KeyProbe::openerOf(const String& stored) const {
  if (stored.empty()) return kOpenedByEmpty;
  TrialLogger trialLogger(processLogger());
  ScopedProcessLoggerOverride demoteTrialWarnings(&trialLogger);
  for (const NamedKey& key : keys_) {
    if (opens(key.key, stored)) return key.name;
  }
  return kOpenedByNone;
}

}  // namespace tavvault
