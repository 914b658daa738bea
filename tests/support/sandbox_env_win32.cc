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
// The sandbox a tool of the tests was started in (started_in_sandbox_win32.cc); null in a
// test program.
std::atomic<const std::string*> g_startedIn{nullptr};

// The root folder of the sandbox this Env answers for: the innermost live one, else the
// one this program was started in; none when there is neither.
const std::string* sandboxRoot() {
  if (const Sandbox* sandbox = g_innermost.load(std::memory_order_acquire)) {
    return &sandbox->root();
  }
  return g_startedIn.load(std::memory_order_acquire);
}

// |relative| ("a/b") below |folder|, with the platform's separator.
std::string below(const std::string& folder, std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = platform::pathSeparator();
  }
  return platform::joinPath(folder, relative);
}

// The sandbox's folder for |kind|: the places of the Linux stand-in (docs/platform.md,
// "Folders"), inside the sandbox of |root|, so that a test names the same sandbox folder on
// both systems (Sandbox::home(), dataHome(), ... name the same).
std::string folderOf(const std::string& root, KnownFolder kind) {
  const std::string sysroot = below(root, "sysroot");
  switch (kind) {
    case KnownFolder::kProfile:
      return below(root, "home");
    case KnownFolder::kDocuments:
      return below(root, "home/Documents");
    case KnownFolder::kDownloads:
      return below(root, "home/Downloads");
    case KnownFolder::kLocalAppData:
      return below(root, "data");
    case KnownFolder::kRoamingAppData:
      return below(root, "config");
    case KnownFolder::kTemp:
      return below(root, "tmp") + platform::pathSeparator();
    case KnownFolder::kProgramFiles:
    case KnownFolder::kProgramFilesX86:
      return below(sysroot, "opt");
    case KnownFolder::kProgramFilesCommon:
    case KnownFolder::kProgramFilesCommonX86:
      return below(sysroot, "opt/common");
    case KnownFolder::kWindows:
      return below(sysroot, "usr");
    case KnownFolder::kSystem:
      return below(sysroot, "usr/lib");
    case KnownFolder::kSystemX86:
      return below(sysroot, "usr/lib32");
    case KnownFolder::kFonts:
      return below(sysroot, "usr/share/fonts");
    case KnownFolder::kCommonPrograms:
      return below(sysroot, "usr/share/applications");
    case KnownFolder::kCommonAppData:
      return below(sysroot, "var/lib");
    case KnownFolder::kCommonDocuments:
      return below(sysroot, "srv/Documents");
  }
  return sysroot;
}

std::string registrySubkeyOf(const std::string& root, const std::string& registryRoot,
                             const std::string& subkey) {
  std::string key =
      std::string(kSandboxRegistryParent) + "\\" + platform::fileName(root) + "\\" + registryRoot;
  if (!subkey.empty()) key += "\\" + subkey;
  return key;
}

platform::Status notFound() {
  return platform::Status::error(platform::ErrorKind::kNotFound, platform::errorCodeNotFound());
}

// Copies what |read| takes of the sandbox's fake machine (none: no facts, and an empty list
// or text) into the output. *handled is false when there is no sandbox.
template <typename Read>
platform::Status fromFakeMachine(bool* handled, Read read) {
  const std::string* root = sandboxRoot();
  *handled = root != nullptr;
  if (root == nullptr) return platform::Status::ok();
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  FakeMachineFacts facts;
  const bool made = loadFakeMachineFacts(below(*root, "sysroot"), &facts);
  return read(made ? &facts : nullptr);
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
  const std::string* root = sandboxRoot();
  if (root == nullptr) return EnvWrapper::knownFolder(kind, path);
  *path = folderOf(*root, kind);
  return platform::Status::ok();
}

platform::Status SandboxEnv::readRegistryValue(const std::string& root, const std::string& subkey,
                                               const std::string& valueName,
                                               platform::RegistryView view,
                                               platform::RegistryValueType type,
                                               platform::RegistryValue* value,
                                               uint64_t queryBufferBytes) {
  const std::string* sandbox = sandboxRoot();
  if (sandbox == nullptr) {
    return EnvWrapper::readRegistryValue(root, subkey, valueName, view, type, value,
                                         queryBufferBytes);
  }
  return EnvWrapper::readRegistryValue(kRegistryHome, registrySubkeyOf(*sandbox, root, subkey),
                                       valueName, view, type, value, queryBufferBytes);
}

bool SandboxEnv::registryKeyExists(const std::string& root, const std::string& subkey,
                                   platform::RegistryView view) {
  const std::string* sandbox = sandboxRoot();
  if (sandbox == nullptr) return EnvWrapper::registryKeyExists(root, subkey, view);
  return EnvWrapper::registryKeyExists(kRegistryHome, registrySubkeyOf(*sandbox, root, subkey),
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

void answerForSandboxStartedIn(const std::string& root) {
  g_startedIn.store(new std::string(root), std::memory_order_release);
}

std::string sandboxRegistryKey(const Sandbox& sandbox) {
  return std::string(kSandboxRegistryParent) + "\\" + platform::fileName(sandbox.root());
}

std::string sandboxRegistrySubkey(const Sandbox& sandbox, const std::string& root,
                                  const std::string& subkey) {
  return registrySubkeyOf(sandbox.root(), root, subkey);
}

}  // namespace testsupport
