#include "crypto_test_support.h"

#include <future>
#include <thread>

#include "brumeutils/string_utils.h"
#include "crypto/disk_identity.h"
#include "crypto/vault_crypt_settings.h"

namespace cryptotest {

void CapturingLogger::writeMessage(int level, const NativeString& tag, const NativeString& text) {
  lines_.push_back(std::to_string(level) + " " + brume::toUtf8(tag) + ": " + brume::toUtf8(text));
}

bool CapturingLogger::contains(const std::string& line) const {
  for (const std::string& seen : lines_) {
    if (seen == line) return true;
  }
  return false;
}

CryptoTest::CryptoTest()
    : machine_(sandbox().sysroot()),
      userEnv_(&platform::defaultEnv()),
      fault_(&userEnv_),
      envOverride_(&fault_),
      loggerOverride_(&logger_) {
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

void runAtOnce(int threadCount, const std::function<void(int thread)>& body) {
  std::promise<void> start;
  const std::shared_future<void> released = start.get_future().share();
  std::vector<std::thread> threads;
  for (int i = 0; i < threadCount; ++i) {
    threads.emplace_back([&body, released, i] {
      released.wait();
      body(i);
    });
  }
  start.set_value();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace cryptotest
