#pragma once
// On Windows the machine facts come from the system's services, which no folder can stand
// in for: FakeMachine (fake_machine_win32.cc) keeps the facts it is given in memory, as the
// Env calls answer them, one set per system root folder, and SandboxEnv answers the fact
// calls of the innermost sandbox from its set. A sandbox without a fake machine has no
// machine facts, as an empty system root on Linux has none; a FakeMachine made on a system
// root starts it empty again (the Linux tests remove the old tree before they make one).
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"

namespace testsupport {

struct FakeMachineFacts {
  bool available = true;  // R/sys/class there
  std::optional<std::string> boardSerial;
  std::optional<std::string> productSerial;
  std::optional<std::string> cpuModelName;         // none: the processor's own brand string
  std::vector<platform::PciNetDevice> pciDevices;  // in slot-name order
  std::vector<platform::NetInterface> interfaces;  // in ifindex order
  std::vector<platform::NetworkAdapter> adapters;  // the same order
  std::vector<platform::BlockDevice> disks;        // in name order
};

// The lock every access to a FakeMachineFacts holds.
std::mutex& fakeMachineFactsLock();

// The facts of the system root |sysroot|, made empty (and available) on first use.
// REQUIRES: fakeMachineFactsLock() held.
FakeMachineFacts& fakeMachineFactsOf(const std::string& sysroot);
// The facts of |sysroot| if a fake machine was made there, else null.
// REQUIRES: fakeMachineFactsLock() held.
const FakeMachineFacts* findFakeMachineFacts(const std::string& sysroot);

}  // namespace testsupport
