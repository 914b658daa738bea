#include "vault_fixture.h"

#include "vault/ksm_location.h"
#include "vault/ksm_owner_only_folders.h"

namespace vaulttest {

VaultTest::VaultTest() : VaultSandboxTest(/*faultySqlite=*/false) { newProcess(); }

VaultTest::~VaultTest() { newProcess(); }

void VaultTest::newProcess() {
  resetProcessState();
  ksm_forgetRefusedLinksForTesting();
  ksm_forgetCheckedVaultFoldersForTesting();
}

void VaultTest::setUserIdentitySwitch(const std::string& text) {
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE",
                             "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", "Enabled", text);
}

void VaultTest::changeNetworkAdapter() {
  machine().addPciNetDevice({"0000:00:02.0", 0x10ec, 0x8139});
  machine().addNetInterface({"eth1", "0000:00:02.0", "52:54:00:ab:cd:ef"});
}

}  // namespace vaulttest
