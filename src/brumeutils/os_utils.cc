// OS bitness, architecture, version and build, all taken from the kernel's own report.
#include <cctype>
#include <cstdint>
#include <vector>

#include "brumeutils/number_format.h"
#include "brumeutils/os_utils.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr int kBitness32 = 32;
constexpr int kArchitectureX64 = 1;
constexpr int kArchitectureX86 = 0;

// The leading dotted numbers of a kernel release: "6.1.0-18-amd64" gives {6, 1, 0}.
std::vector<uint32_t> releaseNumbers(const std::string& release) {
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

}  // namespace

bool OSUtils::_GetOSDetails(uint32_t& bitness, int32_t& architecture) {
  const platform::KernelInfo kernel = platform::env().kernelInfo();
  bitness = static_cast<uint32_t>(kernel.bitness);
  architecture = kernel.architecture;
  return true;
}

bool OSUtils::_GetOSDetailsDeprecated(uint32_t& bitness, int32_t& architecture) {
  const platform::KernelInfo kernel = platform::env().kernelInfo();
  bitness = static_cast<uint32_t>(kernel.bitness);
  architecture = kernel.bitness != kBitness32 ? kArchitectureX64 : kArchitectureX86;
  return true;
}

bool OSUtils::getOSVersion(OSVersion& version) {
  const std::vector<uint32_t> numbers = releaseNumbers(platform::env().kernelInfo().release);
  OSVersion result;
  if (numbers.size() > 0) result.major = numbers[0];
  if (numbers.size() > 1) result.minor = numbers[1];
  version = result;
  return true;
}

bool OSUtils::getOSBuildNumber(NativeString& build) {
  const std::vector<uint32_t> numbers = releaseNumbers(platform::env().kernelInfo().release);
  if (numbers.size() < 3 || numbers[2] > INT32_MAX) return false;
  return intToNativeString(static_cast<int32_t>(numbers[2]), build);
}

}  // namespace brume
