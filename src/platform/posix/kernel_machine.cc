#include "platform/posix/kernel_machine.h"

namespace platform::posix {
namespace {

// 64-bit machines whose name does not say so.
constexpr const char* k64BitMachinesWithout64[] = {"s390x", "alpha", "ia64"};

}  // namespace

int kernelBitness(const std::string& machine) {
  if (machine.find("64") != std::string::npos) return 64;
  for (const char* name : k64BitMachinesWithout64) {
    if (machine == name) return 64;
  }
  return 32;
}

int kernelArchitecture(const std::string& machine) {
  if (machine == "x86_64" || machine == "amd64") return 1;
  if (machine == "aarch64" || machine == "arm64") return 2;
  return 0;
}

}  // namespace platform::posix
