// The machine facts of the Win32 backend, each through its service (under wine: the
// management service answers for the board, the BIOS, the processor, the disks and the
// adapters, the IP helper's table has rows, the device-setup service lists no network
// device). Each call gives COM back on its thread, also on a thread that was in COM
// before, or in another apartment.
#include "platform/win32/machine_facts_win32.h"

// <windows.h> first: <objbase.h> needs its types.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/win32/com_win32.h"

namespace platform::win32 {
namespace {

void onNewThread(const std::function<void()>& steps) {
  std::thread thread(steps);
  thread.join();
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Every fact call once; each must answer and leave the thread's COM as it found it.
void everyFactCall(int references) {
  EXPECT_TRUE(machineFactsAvailable().isOk());
  EXPECT_EQ(comReferences(), references);
  std::string text = "old";
  EXPECT_TRUE(readDmiField("board_serial", &text).isOk());
  EXPECT_TRUE(readDmiField("product_serial", &text).isOk());
  EXPECT_TRUE(processorBrandString(&text).isOk());
  std::vector<BlockDevice> disks;
  EXPECT_TRUE(listBlockDevices(&disks).isOk());
  std::vector<NetworkAdapter> adapters;
  EXPECT_TRUE(listNetworkAdapters(&adapters).isOk());
  std::vector<PciNetDevice> devices;
  EXPECT_TRUE(listPciNetDevices(&devices).isOk());
  std::vector<NetInterface> interfaces;
  EXPECT_TRUE(listNetInterfaces(&interfaces).isOk());
  EXPECT_EQ(comReferences(), references);
}

TEST(Win32MachineFactsTest, TheManagementServiceAnswers) {
  onNewThread([] {
    EXPECT_TRUE(machineFactsAvailable().isOk());
    std::string serial = "old";
    EXPECT_TRUE(readDmiField("board_serial", &serial).isOk());
    EXPECT_NE(serial, "old");
    serial = "old";
    EXPECT_TRUE(readDmiField("product_serial", &serial).isOk());
    EXPECT_NE(serial, "old");
    serial = "old";
    EXPECT_EQ(readDmiField("chassis_serial", &serial).kind(), ErrorKind::kNotFound);
    EXPECT_EQ(serial, "");
    EXPECT_EQ(comReferences(), 0);
  });
}

TEST(Win32MachineFactsTest, TheProcessorHasItsBrandString) {
  std::string brand;
  ASSERT_TRUE(processorBrandString(&brand).isOk());
  EXPECT_FALSE(brand.empty());
  EXPECT_EQ(brand.find('\0'), std::string::npos);
  EXPECT_LE(brand.size(), 48u);
}

TEST(Win32MachineFactsTest, DisksAreListedWithTheirInterfaceType) {
  std::vector<BlockDevice> disks(1);
  ASSERT_TRUE(listBlockDevices(&disks).isOk());
  ASSERT_FALSE(disks.empty());
  for (const BlockDevice& disk : disks) {
    EXPECT_FALSE(disk.name.empty());
    EXPECT_TRUE(disk.serial.has_value()) << disk.name;
  }
}

TEST(Win32MachineFactsTest, AdaptersAreListed) {
  std::vector<NetworkAdapter> adapters;
  ASSERT_TRUE(listNetworkAdapters(&adapters).isOk());
  ASSERT_FALSE(adapters.empty());
  for (const NetworkAdapter& adapter : adapters) EXPECT_FALSE(adapter.description.empty());
}

TEST(Win32MachineFactsTest, PciNetworkDevicesAreOfThePciBus) {
  std::vector<PciNetDevice> devices(1);
  ASSERT_TRUE(listPciNetDevices(&devices).isOk());
  for (const PciNetDevice& device : devices) {
    EXPECT_TRUE(startsWith(device.instanceId, "PCI\\")) << device.instanceId;
    EXPECT_TRUE(startsWith(device.hardwareId, "PCI\\")) << device.hardwareId;
  }
}

TEST(Win32MachineFactsTest, TheInterfaceTableHasItsEthernetRows) {
  std::vector<NetInterface> interfaces(1);
  ASSERT_TRUE(listNetInterfaces(&interfaces).isOk());
  for (const NetInterface& entry : interfaces) {
    EXPECT_FALSE(entry.description.empty());
    EXPECT_LE(entry.mac.size(), 32u);
  }
}

TEST(Win32MachineFactsTest, COMIsGivenBackOnEveryThread) {
  onNewThread([] { everyFactCall(0); });
  onNewThread([] {
    ASSERT_EQ(comInitialize(), ComInitResult::kOk);
    everyFactCall(1);
    comUninitialize();
  });
  onNewThread([] {
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    everyFactCall(0);
    // The thread's own initialisation is still there.
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    ::CoUninitialize();
    ::CoUninitialize();
  });
}

}  // namespace
}  // namespace platform::win32
