#include "support/sandbox_env_win32.h"

#include <atomic>

#include "platform/path.h"
#include "support/fake_machine_facts_win32.h"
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

platform::Status notFound() {
  return platform::Status::error(platform::ErrorKind::kNotFound, platform::errorCodeNotFound());
}

// Copies what |read| takes of the innermost sandbox's fake machine (none: no facts, and an
// empty list or text) into the output. *handled is false when no sandbox is alive.
template <typename Read>
platform::Status fromFakeMachine(bool* handled, Read read) {
  const Sandbox* sandbox = innermostSandbox();
  *handled = sandbox != nullptr;
  if (sandbox == nullptr) return platform::Status::ok();
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  return read(findFakeMachineFacts(sandbox->sysroot()));
}

}  // namespace

platform::Status SandboxEnv::machineFactsAvailable() {
  bool handled = false;
  platform::Status status = fromFakeMachine(&handled, [](const FakeMachineFacts* facts) {
    return facts != nullptr && facts->available ? platform::Status::ok() : notFound();
  });
  return handled ? status : EnvWrapper::machineFactsAvailable();
}

platform::Status SandboxEnv::readDmiField(const std::string& name, std::string* value) {
  bool handled = false;
  platform::Status status = fromFakeMachine(&handled, [&](const FakeMachineFacts* facts) {
    value->clear();
    const std::optional<std::string>* field = nullptr;
    if (facts != nullptr && name == "board_serial") field = &facts->boardSerial;
    if (facts != nullptr && name == "product_serial") field = &facts->productSerial;
    if (field == nullptr || !*field) return notFound();
    *value = **field;
    return platform::Status::ok();
  });
  return handled ? status : EnvWrapper::readDmiField(name, value);
}

platform::Status SandboxEnv::processorBrandString(std::string* brand) {
  bool handled = false;
  bool own = true;
  platform::Status status = fromFakeMachine(&handled, [&](const FakeMachineFacts* facts) {
    if (facts == nullptr || !facts->cpuModelName) return platform::Status::ok();
    own = false;
    *brand = *facts->cpuModelName;
    return platform::Status::ok();
  });
  return handled && !own ? status : EnvWrapper::processorBrandString(brand);
}

platform::Status SandboxEnv::listPciNetDevices(std::vector<platform::PciNetDevice>* devices) {
  bool handled = false;
  platform::Status status = fromFakeMachine(&handled, [&](const FakeMachineFacts* facts) {
    *devices = facts != nullptr ? facts->pciDevices : std::vector<platform::PciNetDevice>();
    return platform::Status::ok();
  });
  return handled ? status : EnvWrapper::listPciNetDevices(devices);
}

platform::Status SandboxEnv::listNetInterfaces(std::vector<platform::NetInterface>* interfaces) {
  bool handled = false;
  platform::Status status = fromFakeMachine(&handled, [&](const FakeMachineFacts* facts) {
    *interfaces = facts != nullptr ? facts->interfaces : std::vector<platform::NetInterface>();
    return platform::Status::ok();
  });
  return handled ? status : EnvWrapper::listNetInterfaces(interfaces);
}

platform::Status SandboxEnv::listNetworkAdapters(std::vector<platform::NetworkAdapter>* adapters) {
  bool handled = false;
  platform::Status status = fromFakeMachine(&handled, [&](const FakeMachineFacts* facts) {
    *adapters = facts != nullptr ? facts->adapters : std::vector<platform::NetworkAdapter>();
    return platform::Status::ok();
  });
  return handled ? status : EnvWrapper::listNetworkAdapters(adapters);
}

platform::Status SandboxEnv::listBlockDevices(std::vector<platform::BlockDevice>* devices) {
  bool handled = false;
  platform::Status status = fromFakeMachine(&handled, [&](const FakeMachineFacts* facts) {
    *devices = facts != nullptr ? facts->disks : std::vector<platform::BlockDevice>();
    return platform::Status::ok();
  });
  return handled ? status : EnvWrapper::listBlockDevices(devices);
}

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
