// What Windows tells about itself: version, bitness, architecture and name.
#include "platform/win32/os_facts_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/os_name_win32.h"

namespace platform::win32 {
namespace {

constexpr uint16_t kMachineArm64 = 0xAA64;
constexpr uint16_t kMachineArmNt = 0x01C4;
constexpr uint16_t kProcessorArchitectureArm64 = 12;

TEST(Win32OsFactsTest, MachinesAndProcessorsAsArchitectureCodes) {
  const struct {
    uint16_t machine;
    int bitness;
    int architecture;
  } machines[] = {
      {IMAGE_FILE_MACHINE_I386, 32, 0}, {IMAGE_FILE_MACHINE_AMD64, 64, 1},
      {kMachineArm64, 64, 2},           {kMachineArmNt, 32, 0},
      {IMAGE_FILE_MACHINE_IA64, 64, 0}, {IMAGE_FILE_MACHINE_UNKNOWN, 32, 0},
  };
  for (const auto& c : machines) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(bitnessOfMachine(c.machine), c.bitness);
    EXPECT_EQ(architectureOfMachine(c.machine), c.architecture);
  }
  const struct {
    uint16_t processor;
    int architecture;
  } processors[] = {
      {PROCESSOR_ARCHITECTURE_INTEL, 0}, {PROCESSOR_ARCHITECTURE_AMD64, 1},
      {kProcessorArchitectureArm64, 2},  {PROCESSOR_ARCHITECTURE_ARM, 0},
      {PROCESSOR_ARCHITECTURE_IA64, 0},
  };
  for (const auto& c : processors) {
    SCOPED_TRACE(c.processor);
    EXPECT_EQ(architectureOfProcessor(c.processor), c.architecture);
  }
}

// The bitness agrees with what the process sees of WOW64: this 32-bit program runs under
// it exactly on a 64-bit system.
TEST(Win32OsFactsTest, TheSystemTellsAPlausibleVersionAndBitness) {
  const OsFacts facts = osFacts();
  EXPECT_GE(facts.majorVersion, 6u);  // Vista or later: the calls of this backend need it
  ASSERT_TRUE(facts.buildNumber);
  EXPECT_GT(*facts.buildNumber, 0u);
  BOOL wow64 = FALSE;
  ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
  EXPECT_EQ(facts.bitness, sizeof(void*) == 8 || wow64 ? 64 : 32);
  if (facts.bitness == 32) {
    EXPECT_EQ(facts.architecture, 0);
  }
}

TEST(Win32OsNameTest, TheRegistryNamesTheSystem) {
  std::string name = "untouched";
  const Status status = osName(&name);
  ASSERT_TRUE(status) << status.code();
  EXPECT_NE(name, "untouched");
  EXPECT_NE(name.find("Windows"), std::string::npos) << name;
}

TEST(Win32OsNameTest, Windows11IsNamedByItsBuild) {
  const struct {
    const char* productName;
    std::optional<uint32_t> build;
    const char* name;
  } cases[] = {
      {"Windows 10 Pro", 22631u, "Windows 11 Pro"},
      {"Windows 10 Pro", 22000u, "Windows 11 Pro"},
      {"Windows 10 Home", 19045u, "Windows 10 Home"},
      {"Windows 10", 22631u, "Windows 11"},
      {"Windows 10 Pro", std::nullopt, "Windows 10 Pro"},
      {"Windows 100", 22631u, "Windows 100"},
      {"Windows Server 2022 Standard", 20348u, "Windows Server 2022 Standard"},
      {"Windows Server 2025 Datacenter", 26100u, "Windows Server 2025 Datacenter"},
      {"Windows 7 Professional", 7601u, "Windows 7 Professional"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.productName);
    EXPECT_EQ(osNameOf(c.productName, c.build), c.name);
  }
}

}  // namespace
}  // namespace platform::win32
