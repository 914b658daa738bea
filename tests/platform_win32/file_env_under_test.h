/*
 * Answers the calls outside file work with fixed values, while file calls fall through to the
 * inherited Win32FileEnv code and reach the real system. Calls that return a Status fail through
 * one shared helper and leave their output arguments unwritten, so a caller must check the Status
 * before reading them. The class adds no state, so these answers do not depend on the order of
 * calls.
 */
#pragma once
// The file half of the Win32 Env on its own: Win32FileEnv with every other call of Env
// answering trivially, so that the backend's files, folders, rights and locks are tested
// without the rest of the Env.
#include <string>
#include <vector>

#include "platform/win32/file_env_win32.h"

namespace platform::win32 {

class FileEnvUnderTest final : public Win32FileEnv {
 public:
  // Empty optional, which says the variable is unset rather than set to empty text.
  std::optional<std::string> getEnvironmentVariable(const std::string&) override { return {}; }
  std::string sysroot() override { return ""; }
  Status knownFolder(KnownFolder, std::string*) override { return unsupported(); }
  Status executablePath(std::string*) override { return unsupported(); }
  Status readRegistryValue(const std::string&, const std::string&, const std::string&, RegistryView,
                           RegistryValueType, RegistryValue*, uint64_t) override {
    return unsupported();
  }
  bool registryKeyExists(const std::string&, const std::string&, RegistryView) override {
    return false;
  }
  Status machineFactsAvailable() override { return unsupported(); }
  Status readDmiField(const std::string&, std::string*) override { return unsupported(); }
  Status processorBrandString(std::string*) override { return unsupported(); }
  Status listPciNetDevices(std::vector<PciNetDevice>*) override { return unsupported(); }
  Status listNetInterfaces(std::vector<NetInterface>*) override { return unsupported(); }
  Status listNetworkAdapters(std::vector<NetworkAdapter>*) override { return unsupported(); }
  Status listBlockDevices(std::vector<BlockDevice>*) override { return unsupported(); }
  Status userName(std::string*) override { return unsupported(); }
  // Forwarded instead of fixed, so the id follows the account running the test; a constant would
  // be the same for every user.
  uint32_t userId() override { return currentUserOwnerKey(); }
  OsFacts osFacts() override { return OsFacts(); }
  Status osName(std::string*) override { return unsupported(); }
  UiLanguage uiLanguage() override { return UiLanguage(); }
  Status fileVersion(const std::string&, FileVersion*) override { return unsupported(); }
  uint32_t processId() override { return 0; }
  bool processRunning(uint32_t) override { return false; }
  uint64_t threadId() override { return 0; }
  // Both clocks stand still at 0 and sleepMillis returns at once, so a loop that waits for either
  // clock to pass a later deadline would never end.
  int64_t nowMicros() override { return 0; }
  int64_t monotonicMillis() override { return 0; }
  LocalTime localTime(int64_t) override { return LocalTime(); }
  std::string formatLocalTime(int64_t, const char*) override { return ""; }
  void sleepMillis(int) override {}
  // Leaves the buffer as the caller filled it, so nothing that needs distinct values can draw them
  // from here.
  void randomBytes(void*, size_t) override {}
  // Reports failure to match comReferences, which stays at 0.
  ComInitResult comInitialize() override { return ComInitResult::kFailed; }
  void comUninitialize() override {}
  int comReferences() override { return 0; }

 private:
  static Status unsupported() { return Status::error(ErrorKind::kUnsupported, 0); }
};

}  // namespace platform::win32
