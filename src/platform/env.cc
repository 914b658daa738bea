// The process-wide accessor of the Env, and the names of its kinds; backend-neutral.
#include "platform/env.h"

#include <atomic>

#include "platform/backend_env.h"

namespace platform {
namespace {

// A test's replacement, or null for the backend itself.
std::atomic<Env*> g_override{nullptr};

}  // namespace

// The choice is made anew on each call, so a reference kept from before an override goes on naming
// the earlier Env.
Env& env() {
  // Pairs with the release in ScopedEnvOverride: a thread that sees the new pointer also sees what
  // was written to the replacement before it was installed.
  Env* replacement = g_override.load(std::memory_order_acquire);
  return replacement != nullptr ? *replacement : defaultEnv();
}

Env& defaultEnv() { return internal::backendEnv(); }

// The names are string literals, so the pointer stays valid and is not to be freed.
const char* knownFolderName(KnownFolder kind) {
  switch (kind) {
    case KnownFolder::kProfile:
      return "Profile";
    case KnownFolder::kDocuments:
      return "Documents";
    case KnownFolder::kRoamingAppData:
      return "RoamingAppData";
    case KnownFolder::kLocalAppData:
      return "LocalAppData";
    case KnownFolder::kCommonAppData:
      return "CommonAppData";
    case KnownFolder::kCommonDocuments:
      return "CommonDocuments";
    case KnownFolder::kCommonPrograms:
      return "CommonPrograms";
    case KnownFolder::kProgramFiles:
      return "ProgramFiles";
    case KnownFolder::kProgramFilesX86:
      return "ProgramFilesX86";
    case KnownFolder::kProgramFilesCommon:
      return "ProgramFilesCommon";
    case KnownFolder::kProgramFilesCommonX86:
      return "ProgramFilesCommonX86";
    case KnownFolder::kWindows:
      return "Windows";
    case KnownFolder::kSystem:
      return "System";
    case KnownFolder::kSystemX86:
      return "SystemX86";
    case KnownFolder::kFonts:
      return "Fonts";
    case KnownFolder::kDownloads:
      return "Downloads";
    case KnownFolder::kTemp:
      return "Temp";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "";
}

// Overrides nest: with A installed and then B, B keeps A as previous_, and A keeps null.
ScopedEnvOverride::ScopedEnvOverride(Env* replacement)
    : previous_(g_override.exchange(replacement, std::memory_order_acq_rel)) {}

// Overrides must end in reverse order, B before A; otherwise B would put A back after A had ended.
ScopedEnvOverride::~ScopedEnvOverride() { g_override.store(previous_, std::memory_order_release); }

}  // namespace platform
