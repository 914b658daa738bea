// The OS details the kernel's machine name gives.
#include "platform/posix/kernel_machine.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform::posix
