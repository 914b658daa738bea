// The process-wide accessor of the Env; backend-neutral.
#include "platform/env.h"

#include <atomic>

#include "platform/backend_env.h"

namespace platform {
namespace {

// A test's replacement, or null for the backend itself.
std::atomic<Env*> g_override{nullptr};

}  // namespace

Env& env() {
  Env* replacement = g_override.load(std::memory_order_acquire);
  return replacement != nullptr ? *replacement : defaultEnv();
}

Env& defaultEnv() { return internal::backendEnv(); }

ScopedEnvOverride::ScopedEnvOverride(Env* replacement)
    : previous_(g_override.exchange(replacement, std::memory_order_acq_rel)) {}

ScopedEnvOverride::~ScopedEnvOverride() { g_override.store(previous_, std::memory_order_release); }

}  // namespace platform
