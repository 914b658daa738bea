#pragma once
// On Windows the machine facts come from the system's services, which no folder can stand
// in for: FakeMachine (fake_machine_win32.cc) keeps the answers to the Env's fact calls
// in a file of its system root, sys\fake-machine-facts (fake_machine_facts_file_win32.cc),
// as the POSIX backend would give them from the tree, and SandboxEnv answers the fact calls
// of the innermost sandbox from it, also in a tool a test starts in its sandbox
// (started_in_sandbox_win32.cc). A sandbox without a fake machine has no machine facts, as
// an empty system root on Linux has none (so has one whose sys folder a test removed); a
// FakeMachine made on a system root starts it empty again (the Linux tests remove the old
// tree before they make one).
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

// The lock every access to a system root's facts file holds.
std::mutex& fakeMachineFactsLock();

// Writes |facts| as the answers of |sysroot|'s machine. REQUIRES: fakeMachineFactsLock() held.
bool saveFakeMachineFacts(const std::string& sysroot, const FakeMachineFacts& facts);
// The answers of |sysroot|'s machine; false when no fake machine was made there (or its file
// cannot be read). REQUIRES: fakeMachineFactsLock() held.
bool loadFakeMachineFacts(const std::string& sysroot, FakeMachineFacts* facts);

}  // namespace testsupport
