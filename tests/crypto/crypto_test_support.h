#pragma once
// Shared pieces of the crypto tests: a logger that keeps every line, an Env whose user is
// fixed, a fixture that installs both over a sandboxed fake machine, and the reference
// computations of tests/support/crypto_reference.h, independent of the engine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "log/logger.h"
#include "platform/env_wrapper.h"
#include "platform/fault_injection_env.h"
#include "support/crypto_reference.h"
#include "support/fake_machine.h"
#include "support/logging/line_logger.h"
#include "support/run_at_once.h"
#include "support/sandbox.h"

namespace cryptotest {

using CapturingLogger = testsupport::LineLogger;

// The backend with a fixed user name.
class FixedUserEnv : public platform::EnvWrapper {
 public:
  explicit FixedUserEnv(platform::Env* target) : EnvWrapper(target) {}
  platform::Status userName(std::string* name) override {
    *name = userName_;
    return platform::Status::ok();
  }
  void setUserName(const std::string& name) { userName_ = name; }

 private:
  std::string userName_ = "alice";
};

// A sandbox with a fake machine, the user "alice", failures on demand (fault()), every
// log line captured (log()), and an empty disk-serial list and unread vault settings
// before and after each test.
class CryptoTest : public testsupport::SandboxTest {
 protected:
  CryptoTest();
  ~CryptoTest() override;

  testsupport::FakeMachine& machine() { return machine_; }
  FixedUserEnv& user() { return userEnv_; }
  platform::FaultInjectionEnv& fault() { return fault_; }
  CapturingLogger& log() { return logger_; }
  // Writes a vault setting and forgets the settings read so far, so that it applies.
  void setVaultSetting(const std::string& name, const std::string& text);
  // Only writes it: the process keeps the settings it has read.
  void writeVaultSetting(const std::string& name, const std::string& text);

 private:
  testsupport::FakeMachine machine_;
  FixedUserEnv userEnv_;
  platform::FaultInjectionEnv fault_;
  platform::ScopedEnvOverride envOverride_;
  testsupport::InstalledLineLogger logger_;
};

using testsupport::runAtOnce;

// The reference computations, shared with the vault database tests.
using testsupport::referenceAesCbc;
using testsupport::referenceBase64;
using testsupport::referenceField;
using testsupport::referenceMd5WordSwapped;
using testsupport::referenceSha256Hex;
using testsupport::referenceUserKey;
using testsupport::toHexUpper;

}  // namespace cryptotest
