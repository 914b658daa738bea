#pragma once
// Encrypted values through the built library: requests for the global values of "app",
// and the fixture of a sandbox with a fake machine and the documents' folder made.
#include <string>
#include <vector>

#include "extension_library.h"
#include "host_process.h"
#include "support/fake_machine.h"

namespace e2e {

Text setEncrypted(const Text& key, const Text& value);
Text getEncrypted(const Text& key);  // "dflt" when there is no such value

// A machine with one network adapter, firmware serials, a processor and one fixed disk.
void buildMachine(testsupport::FakeMachine& machine);

class VaultE2eTest : public ExtensionTest {
 protected:
  void SetUp() override;
  HostRun host(std::vector<std::string> args);
  testsupport::FakeMachine machine_{sandbox().sysroot()};
};

}  // namespace e2e
