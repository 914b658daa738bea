#include "vault/db/ksd_kept_engines.h"

#include <mutex>
#include <vector>

#include "crypto/vault_crypt_settings.h"

namespace {

struct KeptEngine {
  String key;
  std::unique_ptr<CryptEngine> engine;
  bool lent = false;
};

struct Keeper {
  std::mutex mu;
  std::vector<KeptEngine> engines;
  uint64_t settingsGeneration = 0;
};

Keeper& keeper() {
  static Keeper* kept = new Keeper();  // outlives every static user
  return *kept;
}

}  // namespace

KsdKeptEngine::KsdKeptEngine(const String& key) {
  if (!key.empty()) {
    Keeper& kept = keeper();
    std::lock_guard<std::mutex> guard(kept.mu);
    // Engines hold the settings they were made with: after a new read of the settings,
    // only engines made from then on are lent.
    const uint64_t generation = vaultCryptSettingsGeneration();
    if (generation != kept.settingsGeneration) {
      std::vector<KeptEngine> still;
      for (KeptEngine& engine : kept.engines) {
        if (engine.lent) still.push_back(std::move(engine));  // dropped when given back
      }
      kept.engines = std::move(still);
      kept.settingsGeneration = generation;
    }
    for (KeptEngine& engine : kept.engines) {
      if (engine.key == key && !engine.lent) {
        engine.lent = true;
        engine_ = engine.engine.get();
        ready_ = true;
        return;
      }
    }
    if (kept.engines.size() < kKsdMaxKeptEngines) {
      auto made = std::make_unique<CryptEngine>();
      if (made->initialise(key)) {
        engine_ = made.get();
        ready_ = true;
        kept.engines.push_back(KeptEngine{key, std::move(made), true});
        return;
      }
    }
  }
  own_ = std::make_unique<CryptEngine>();
  engine_ = own_.get();
  ready_ = own_->initialise(key);
}

KsdKeptEngine::~KsdKeptEngine() {
  if (own_ != nullptr) return;
  Keeper& kept = keeper();
  std::lock_guard<std::mutex> guard(kept.mu);
  for (auto it = kept.engines.begin(); it != kept.engines.end(); ++it) {
    if (it->engine.get() != engine_) continue;
    it->lent = false;
    // One made before the settings were read again is not lent any more.
    if (kept.settingsGeneration != vaultCryptSettingsGeneration()) kept.engines.erase(it);
    return;
  }
}
