// The Win32 backend of platform::Env: the files, folders, rights and locks of
// Win32FileEnv, and here the locations, the registry, the user, the OS, the process, time
// the machine facts and COM, each from the file of its own. Everything sits in an anonymous
// namespace except the factory.
#include <windows.h>

#include "platform/backend_env.h"
#include "platform/env.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/com_win32.h"
#include "platform/win32/environment_win32.h"
#include "platform/win32/error_win32.h"
#include "platform/win32/file_env_win32.h"
#include "platform/win32/file_version_win32.h"
#include "platform/win32/known_folders_win32.h"
#include "platform/win32/local_time_win32.h"
#include "platform/win32/machine_facts_win32.h"
#include "platform/win32/os_facts_win32.h"
#include "platform/win32/os_name_win32.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/random_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/ui_language_win32.h"
#include "platform/win32/user_win32.h"

namespace platform {
namespace {

class Win32Env final : public win32::Win32FileEnv {
 public:
  // ---- locations ----

  std::optional<std::string> getEnvironmentVariable(const std::string& name) override {
    return win32::environmentVariable(name);
  }

  std::string sysroot() override { return win32::sysrootFolder(); }

  Status knownFolder(KnownFolder kind, std::string* path) override {
    return win32::knownFolderPath(kind, path);
  }

  Status executablePath(std::string* path) override { return win32::executablePath(path); }

  // ---- registry ----

  Status readRegistryValue(const std::string& root, const std::string& subkey,
                           const std::string& valueName, RegistryView view, RegistryValueType type,
                           RegistryValue* value, uint64_t queryBufferBytes) override {
    return win32::readRegistryValue(root, subkey, valueName, view, type, value, queryBufferBytes);
  }

  bool registryKeyExists(const std::string& root, const std::string& subkey,
                         RegistryView view) override {
    return win32::registryKeyExists(root, subkey, view);
  }

  // ---- machine facts ----

  Status machineFactsAvailable() override { return win32::machineFactsAvailable(); }

  Status readDmiField(const std::string& name, std::string* value) override {
    return win32::readDmiField(name, value);
  }

  Status processorBrandString(std::string* brand) override {
    return win32::processorBrandString(brand);
  }

  Status listPciNetDevices(std::vector<PciNetDevice>* devices) override {
    return win32::listPciNetDevices(devices);
  }

  Status listNetInterfaces(std::vector<NetInterface>* interfaces) override {
    return win32::listNetInterfaces(interfaces);
  }

  Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters) override {
    return win32::listNetworkAdapters(adapters);
  }

  Status listBlockDevices(std::vector<BlockDevice>* devices) override {
    return win32::listBlockDevices(devices);
  }

  // ---- user, OS, process, time ----

  Status userName(std::string* name) override { return win32::userName(name); }
  uint32_t userId() override { return win32::currentUserOwnerKey(); }
  OsFacts osFacts() override { return win32::osFacts(); }
  Status osName(std::string* name) override { return win32::osName(name); }
  UiLanguage uiLanguage() override { return win32::uiLanguage(); }

  Status fileVersion(const std::string& modulePath, FileVersion* version) override {
    return win32::fileVersionOf(modulePath, version);
  }

  uint32_t processId() override { return ::GetCurrentProcessId(); }
  bool processRunning(uint32_t pid) override { return win32::processRunning(pid); }
  uint64_t threadId() override { return ::GetCurrentThreadId(); }
  int64_t nowMicros() override { return win32::nowMicros(); }
  int64_t monotonicMillis() override { return win32::monotonicMillis(); }
  LocalTime localTime(int64_t micros) override { return win32::localTime(micros); }

  std::string formatLocalTime(int64_t micros, const char* format) override {
    return win32::formatLocalTime(micros, format);
  }

  void sleepMillis(int ms) override {
    if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
  }

  void randomBytes(void* buffer, size_t size) override { win32::randomBytes(buffer, size); }

  // ---- COM initialisation of the calling thread ----

  ComInitResult comInitialize() override { return win32::comInitialize(); }
  void comUninitialize() override { win32::comUninitialize(); }
  int comReferences() override { return win32::comReferences(); }
};

}  // namespace

namespace internal {

Env& backendEnv() {
  static Env* const instance = new Win32Env();
  return *instance;
}

}  // namespace internal
}  // namespace platform
