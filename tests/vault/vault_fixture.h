#pragma once
// The vault manager's tests: the vault's one fixture (support/vault_support.h), on SQLite's
// own VFS (a test that wants SQLite's faults makes its FaultySqliteVfs), with the manager's
// own process-wide state (refused links, checked folders) forgotten too, around each test
// and on newProcess(), as a new process would find it.
#include <string>

#include "support/vault_support.h"

namespace vaulttest {

using namespace vaultsupport;
using LineLogger = testsupport::LineLogger;

class VaultTest : public VaultSandboxTest {
 protected:
  VaultTest();
  ~VaultTest() override;

  // Where the vault lives without per-user identity.
  std::string localVaultPath() { return dbPath(); }
  void setUserIdentitySwitch(const std::string& text);
  // A network adapter of another make: the machine signature, and so key2, change.
  void changeNetworkAdapter();
  // Forgets the process-wide vault state, the manager's included, as a new process would.
  void newProcess();
};

}  // namespace vaulttest
