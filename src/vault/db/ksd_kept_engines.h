#pragma once
// One initialised CryptEngine per vault key, kept for the process: an engine is built and
// keyed once per key, not once per value. An engine is not thread-safe, so a kept one is
// lent to one caller at a time; a caller that finds its key's engine lent out (or too many
// keys kept already, or an empty key) gets a fresh engine of its own, exactly as before.
// Engines made before the cipher settings were read again (tests) are not lent out.
#include <memory>

#include "brumeutils/strings.h"
#include "crypto/crypt_engine.h"

class KsdKeptEngine {
 public:
  // Borrows the engine of |key|, initialised with it.
  explicit KsdKeptEngine(const String& key);
  // Gives it back.
  ~KsdKeptEngine();
  KsdKeptEngine(const KsdKeptEngine&) = delete;
  KsdKeptEngine& operator=(const KsdKeptEngine&) = delete;

  // False when the engine could not be initialised (a fresh engine's initialise failed).
  bool ready() const { return ready_; }
  CryptEngine& engine() { return *engine_; }

 private:
  CryptEngine* engine_ = nullptr;  // kept, lent to this object; or own_
  std::unique_ptr<CryptEngine> own_;
  bool ready_ = false;
};

// At most this many keys have an engine kept.
constexpr size_t kKsdMaxKeptEngines = 8;
