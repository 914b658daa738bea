#pragma once
// FaultInjectionTest: a sandbox with a fault-injecting Env over the real one as the
// process-wide Env for the whole test; both are undone when the test ends. Tests flip the
// switches of fault_.
#include "platform/env.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"

namespace testsupport {

class FaultInjectionTest : public SandboxTest {
 protected:
  FaultInjectionTest() : fault_(&testsupport::baseEnv()), useFault_(&fault_) {}

  platform::FaultInjectionEnv fault_;

 private:
  platform::ScopedEnvOverride useFault_;
};

}  // namespace testsupport
