#pragma once
// The vault manager's tests: a sandboxed fake machine with a fixed user, an Env that
// never really sleeps (sleeps are counted) under failures on demand, every log line kept,
// and the process-wide vault state (keys, disk serials, user key handler, permission
// recovery, derivation settings) reset around each test, as a new process would find it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "log/logger.h"
#include "platform/env_wrapper.h"
#include "platform/fault_injection_env.h"
#include "support/fake_machine.h"
#include "support/logging/line_logger.h"
#include "support/sandbox.h"
#include "vault/db/ksm_record.h"

namespace vaulttest {

using LineLogger = testsupport::LineLogger;

// The backend with a fixed user name and sleeps that return at once.
class QuietEnv : public platform::EnvWrapper {
 public:
  explicit QuietEnv(platform::Env* target) : EnvWrapper(target) {}
  platform::Status userName(std::string* name) override;
  void sleepMillis(int ms) override { sleptMillis += ms; }
  std::string user = "alice";
  int sleptMillis = 0;
};

class VaultTest : public testsupport::SandboxTest {
 protected:
  VaultTest();
  ~VaultTest() override;

  testsupport::FakeMachine& machine() { return machine_; }
  QuietEnv& quiet() { return quiet_; }
  platform::FaultInjectionEnv& fault() { return fault_; }
  LineLogger& log() { return logger_; }

  // Where the vault lives without per-user identity.
  std::string localVaultPath();
  void setUserIdentitySwitch(const std::string& text);
  // A network adapter of another make: the machine signature, and so key2, change.
  void changeNetworkAdapter();
  // Forgets the process-wide vault state, as a new process would.
  void newProcess();

 private:
  testsupport::FakeMachine machine_;
  QuietEnv quiet_;
  platform::FaultInjectionEnv fault_;
  platform::ScopedEnvOverride envOverride_;
  testsupport::InstalledLineLogger logger_;
};

// Direct access to a vault file with the sqlite3 API, independent of the code under test.
class RawVault {
 public:
  explicit RawVault(const std::string& path);
  ~RawVault();
  void exec(const std::string& sql);
  // Rows of |table| as "domain|subDomain|key|value", in key order.
  std::vector<std::string> rows(const std::string& table);
  // The value of one row, or "(none)".
  std::string value(const std::string& table, const std::string& domain,
                    const std::string& subDomain, const std::string& key);
  void insert(const std::string& table, const std::string& domain, const std::string& subDomain,
              const std::string& key, const std::string& value);

 private:
  sqlite3* db_ = nullptr;
};

// Encrypts |plain| under |key| as the vault stores it.
std::string encryptUnder(const std::string& key, const std::string& plain);
// Decrypts |cipher| under |key|; "(fails)" when it does not open.
std::string decryptUnder(const std::string& key, const std::string& cipher);

// The legacy file an older writer left: ksm_data only.
void writeLegacyVault(const std::string& path);

}  // namespace vaulttest
