// OS bitness, architecture, version and build, all as the platform layer reports them.
#include <cstdint>

#include "brumeutils/number_format.h"
#include "brumeutils/os_utils.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr int kBitness32 = 32;
constexpr int kArchitectureX64 = 1;
constexpr int kArchitectureX86 = 0;

}  // namespace

bool OSUtils::_GetOSDetails(uint32_t& bitness, int32_t& architecture) {
  const platform::OsFacts facts = platform::env().osFacts();
  bitness = static_cast<uint32_t>(facts.bitness);
  architecture = facts.architecture;
  return true;
}

bool OSUtils::_GetOSDetailsDeprecated(uint32_t& bitness, int32_t& architecture) {
  const platform::OsFacts facts = platform::env().osFacts();
  bitness = static_cast<uint32_t>(facts.bitness);
  architecture = facts.bitness != kBitness32 ? kArchitectureX64 : kArchitectureX86;
  return true;
}

bool OSUtils::getOSVersion(OSVersion& version) {
  const platform::OsFacts facts = platform::env().osFacts();
  OSVersion result;
  result.major = facts.majorVersion;
  result.minor = facts.minorVersion;
  result.servicePackMajor = facts.servicePack;
  version = result;
  return true;
}

bool OSUtils::getOSBuildNumber(NativeString& build) {
  const std::optional<uint32_t> number = platform::env().osFacts().buildNumber;
  if (!number || *number > INT32_MAX) return false;
  return intToNativeString(static_cast<int32_t>(*number), build);
}

}  // namespace brume
