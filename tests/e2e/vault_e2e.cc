#include "vault_e2e.h"

namespace e2e {

Text setEncrypted(const Text& key, const Text& value) {
  return ask(u"SetValue", u"<appID>app</appID><key>" + key + u"</key><value>" + value +
                              u"</value><encrypted>true</encrypted><global>true</global>");
}

Text getEncrypted(const Text& key) {
  return ask(u"GetValue", u"<appID>app</appID><key>" + key +
                              u"</key><default>dflt</default><encrypted>true</encrypted>"
                              u"<global>true</global>");
}

void buildMachine(testsupport::FakeMachine& machine) {
  machine.addPciNetDevice({"0000:00:03.0"});
  machine.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:12:34:56"});
  machine.setDmi("BOARD-1", "SYSTEM-1");
  machine.setCpuInfo("Example CPU @ 2.00GHz");
  machine.addBlockDevice({"sda", "WD-1234"});
}

void VaultE2eTest::SetUp() {
  buildMachine(machine_);
  ExtensionTest::SetUp();
  sandbox().makeDirectories("data/Varnell/Brume");
}

HostRun VaultE2eTest::host(std::vector<std::string> args) {
  args.insert(args.begin(), {"--log-level", "70"});
  return runPrefsHost(sandbox(), args);
}

}  // namespace e2e
