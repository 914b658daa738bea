#include "support/sandbox_env_win32.h"

#include <atomic>

#include "platform/path.h"
#include "support/sandbox.h"

namespace testsupport {
namespace {

using platform::KnownFolder;

constexpr char kRegistryHome[] = "HKEY_CURRENT_USER";

std::atomic<const Sandbox*> g_innermost{nullptr};

// The sandbox's folder for |kind|: the places of the Linux stand-in (docs/platform.md,
// "Folders"), inside the sandbox, so that a test names the same sandbox folder on both
// systems.
std::string folderOf(const Sandbox& sandbox, KnownFolder kind) {
  switch (kind) {
    case KnownFolder::kProfile:
      return sandbox.home();
    case KnownFolder::kDocuments:
      return sandbox.path("home/Documents");
    case KnownFolder::kDownloads:
      return sandbox.path("home/Downloads");
    case KnownFolder::kLocalAppData:
      return sandbox.dataHome();
    case KnownFolder::kRoamingAppData:
      return sandbox.configHome();
    case KnownFolder::kTemp:
      return sandbox.tempFolder();
    case KnownFolder::kProgramFiles:
    case KnownFolder::kProgramFilesX86:
      return sandbox.sysrootPath("opt");
    case KnownFolder::kProgramFilesCommon:
    case KnownFolder::kProgramFilesCommonX86:
      return sandbox.sysrootPath("opt/common");
    case KnownFolder::kWindows:
      return sandbox.sysrootPath("usr");
    case KnownFolder::kSystem:
      return sandbox.sysrootPath("usr/lib");
    case KnownFolder::kSystemX86:
      return sandbox.sysrootPath("usr/lib32");
    case KnownFolder::kFonts:
      return sandbox.sysrootPath("usr/share/fonts");
    case KnownFolder::kCommonPrograms:
      return sandbox.sysrootPath("usr/share/applications");
    case KnownFolder::kCommonAppData:
      return sandbox.sysrootPath("var/lib");
    case KnownFolder::kCommonDocuments:
      return sandbox.sysrootPath("srv/Documents");
  }
  return sandbox.sysroot();
}

}  // namespace

platform::Status SandboxEnv::knownFolder(KnownFolder kind, std::string* path) {
  const Sandbox* sandbox = innermostSandbox();
  if (sandbox == nullptr) return EnvWrapper::knownFolder(kind, path);
  *path = folderOf(*sandbox, kind);
  return platform::Status::ok();
}

platform::Status SandboxEnv::readRegistryValue(const std::string& root, const std::string& subkey,
                                               const std::string& valueName,
                                               platform::RegistryView view,
                                               platform::RegistryValueType type,
                                               platform::RegistryValue* value,
                                               uint64_t queryBufferBytes) {
  const Sandbox* sandbox = innermostSandbox();
  if (sandbox == nullptr) {
    return EnvWrapper::readRegistryValue(root, subkey, valueName, view, type, value,
                                         queryBufferBytes);
  }
  return EnvWrapper::readRegistryValue(kRegistryHome, sandboxRegistrySubkey(*sandbox, root, subkey),
                                       valueName, view, type, value, queryBufferBytes);
}

bool SandboxEnv::registryKeyExists(const std::string& root, const std::string& subkey,
                                   platform::RegistryView view) {
  const Sandbox* sandbox = innermostSandbox();
  if (sandbox == nullptr) return EnvWrapper::registryKeyExists(root, subkey, view);
  return EnvWrapper::registryKeyExists(kRegistryHome, sandboxRegistrySubkey(*sandbox, root, subkey),
                                       view);
}

SandboxEnv& sandboxEnv() {
  // Never destroyed: the logger may still ask it for the temporary folder at exit.
  static SandboxEnv* env = new SandboxEnv();
  return *env;
}

const Sandbox* innermostSandbox() { return g_innermost.load(std::memory_order_acquire); }

const Sandbox* exchangeInnermostSandbox(const Sandbox* sandbox) {
  return g_innermost.exchange(sandbox, std::memory_order_acq_rel);
}

std::string sandboxRegistryKey(const Sandbox& sandbox) {
  return std::string(kSandboxRegistryParent) + "\\" + platform::fileName(sandbox.root());
}

std::string sandboxRegistrySubkey(const Sandbox& sandbox, const std::string& root,
                                  const std::string& subkey) {
  std::string key = sandboxRegistryKey(sandbox) + "\\" + root;
  if (!subkey.empty()) key += "\\" + subkey;
  return key;
}

}  // namespace testsupport
