#include "crypto_test_support.h"

#include <future>
#include <thread>

#include "brumeutils/string_utils.h"
#include "crypto/disk_identity.h"
#include "crypto/vault_crypt_settings.h"

namespace cryptotest {

CryptoTest::CryptoTest()
    : machine_(sandbox().sysroot()),
      userEnv_(&testsupport::baseEnv()),
      fault_(&userEnv_),
      envOverride_(&fault_) {
  clearDiskSerialListForTesting();
  resetVaultCryptSettingsForTesting();
}

CryptoTest::~CryptoTest() {
  clearDiskSerialListForTesting();
  resetVaultCryptSettingsForTesting();
}

void CryptoTest::setVaultSetting(const std::string& name, const std::string& text) {
  writeVaultSetting(name, text);
  resetVaultCryptSettingsForTesting();
}

void CryptoTest::writeVaultSetting(const std::string& name, const std::string& text) {
  sandbox().setRegistryValue(kVaultCryptSettingsRoot, kVaultCryptSettingsSubkey, name, text);
}

}  // namespace cryptotest
