#include "platform/posix/kernel_machine_posix.h"

#include <cctype>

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

std::vector<uint32_t> kernelReleaseNumbers(const std::string& release) {
  std::vector<uint32_t> numbers;
  size_t i = 0;
  while (i < release.size() && std::isdigit(static_cast<unsigned char>(release[i]))) {
    uint64_t number = 0;
    while (i < release.size() && std::isdigit(static_cast<unsigned char>(release[i]))) {
      number = number * 10 + static_cast<uint64_t>(release[i] - '0');
      if (number > UINT32_MAX) return numbers;
      ++i;
    }
    numbers.push_back(static_cast<uint32_t>(number));
    if (i >= release.size() || release[i] != '.') break;
    ++i;
  }
  return numbers;
}

}  // namespace platform::posix
