// The OS details the kernel's machine name and release give.
#include "platform/posix/kernel_machine_posix.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::posix {
namespace {

TEST(KernelMachineTest, BitnessAndArchitectureByMachineName) {
  struct Case {
    const char* machine;
    int bitness;
    int architecture;
  } cases[] = {
      {"x86_64", 64, 1}, {"aarch64", 64, 2}, {"arm64", 64, 2},   {"i686", 32, 0},
      {"i386", 32, 0},   {"armv7l", 32, 0},  {"ppc64le", 64, 0}, {"riscv64", 64, 0},
      {"s390x", 64, 0},  {"mips", 32, 0},    {"", 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(kernelBitness(c.machine), c.bitness);
    EXPECT_EQ(kernelArchitecture(c.machine), c.architecture);
  }
}

TEST(KernelMachineTest, VersionNumbersOfTheRelease) {
  struct Case {
    const char* release;
    std::vector<uint32_t> numbers;
  } cases[] = {
      {"6.1.0-18-amd64", {6, 1, 0}},
      {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153, 1}},
      {"6.12.9", {6, 12, 9}},
      {"4.19", {4, 19}},
      {"", {}},
      {"weird", {}},
      {"6.4294967296.1", {6}},  // a number too large for 32 bits ends them
      {"6.4294967295", {6, 4294967295u}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernelReleaseNumbers(c.release), c.numbers) << c.release;
  }
}

}  // namespace
}  // namespace platform::posix
