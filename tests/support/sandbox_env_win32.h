#pragma once
// SandboxEnv: on Windows, the backend with its known folders and its registry taken from
// the innermost live sandbox. Neither follows the environment there (SHGetKnownFolderPath
// reads the shell's own settings, the registry is the machine's), so a sandbox cannot
// move them the way it moves HOME or XDG_DATA_HOME on Linux; this Env does it instead:
//   - every known folder is where the Linux stand-in has it, inside the sandbox: kProfile
//     home/, kLocalAppData data/, kRoamingAppData config/, kDocuments home/Documents,
//     kDownloads home/Downloads, kTemp tmp/ (with its final separator), kProgramFiles and
//     kProgramFilesX86 sysroot/opt, the common files sysroot/opt/common, kCommonAppData
//     sysroot/var/lib, and so on (docs/platform.md, "Folders");
//   - a registry read of ROOT\subkey reads HKEY_CURRENT_USER\Software\TavPrefsTest\<the
//     sandbox's folder name>\ROOT\subkey, the key that Sandbox::setRegistryValue writes.
//   - the machine facts are those of the sandbox's fake machine (FakeMachine on its system
//     root, fake_machine_facts_win32.h); a sandbox without one has none, as on Linux.
// The folder and registry calls themselves are the backend's; everything else is forwarded
// untouched. With no sandbox alive, everything is forwarded. A tool of the tests' own
// build, started by a test in its sandbox, answers the same for that sandbox
// (answerForSandboxStartedIn, started_in_sandbox_win32.cc).
#include <string>
#include <vector>

#include "platform/env_wrapper.h"

namespace testsupport {

class Sandbox;

// The key under HKEY_CURRENT_USER that holds the sandboxes' registry keys.
constexpr char kSandboxRegistryParent[] = "Software\\TavPrefsTest";

class SandboxEnv final : public platform::EnvWrapper {
 public:
  SandboxEnv() : EnvWrapper(&platform::defaultEnv()) {}

  platform::Status knownFolder(platform::KnownFolder kind, std::string* path) override;
  platform::Status readRegistryValue(const std::string& root, const std::string& subkey,
                                     const std::string& valueName, platform::RegistryView view,
                                     platform::RegistryValueType type,
                                     platform::RegistryValue* value,
                                     uint64_t queryBufferBytes) override;
  bool registryKeyExists(const std::string& root, const std::string& subkey,
                         platform::RegistryView view) override;

  platform::Status machineFactsAvailable() override;
  platform::Status readDmiField(const std::string& name, std::string* value) override;
  platform::Status processorBrandString(std::string* brand) override;
  platform::Status listPciNetDevices(std::vector<platform::PciNetDevice>* devices) override;
  platform::Status listNetInterfaces(std::vector<platform::NetInterface>* interfaces) override;
  platform::Status listNetworkAdapters(std::vector<platform::NetworkAdapter>* adapters) override;
  platform::Status listBlockDevices(std::vector<platform::BlockDevice>* devices) override;
};

// The process's one SandboxEnv.
SandboxEnv& sandboxEnv();

// The sandbox whose folders and registry SandboxEnv answers with; null when none is alive.
// Each sandbox makes itself the innermost for its lifetime (from the test's thread).
const Sandbox* innermostSandbox();
// Makes |sandbox| the innermost and returns the one it replaces.
const Sandbox* exchangeInnermostSandbox(const Sandbox* sandbox);
// In a program a test started: SandboxEnv answers for the sandbox of root folder |root|
// whenever no sandbox of this process is alive (in such a program, always).
void answerForSandboxStartedIn(const std::string& root);

// The registry key of |sandbox| under HKEY_CURRENT_USER: Software\TavPrefsTest\<the name of
// its root folder>.
std::string sandboxRegistryKey(const Sandbox& sandbox);
// Where a read of |root|\|subkey| goes: sandboxRegistryKey, |root|, then |subkey| when it
// is not empty.
std::string sandboxRegistrySubkey(const Sandbox& sandbox, const std::string& root,
                                  const std::string& subkey);

}  // namespace testsupport
