// The machine-fact readers of the POSIX backend on fake machines under BRUME_SYSROOT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "support/fake_machine.h"
#include "support/sandbox.h"

namespace {

using platform::BlockDevice;
using platform::ErrorKind;
using platform::NetInterface;
using platform::PciNetDevice;
using testsupport::FakeBlockDevice;
using testsupport::FakeMachine;
using testsupport::FakeNetInterface;
using testsupport::FakePciDevice;

class MachineFactsTest : public testsupport::SandboxTest {
 protected:
  platform::Env& env() { return platform::env(); }
  FakeMachine& machine() { return machine_; }

  std::vector<PciNetDevice> pciDevices() {
    std::vector<PciNetDevice> devices;
    EXPECT_TRUE(env().listPciNetDevices(&devices).isOk());
    return devices;
  }
  std::vector<NetInterface> interfaces() {
    std::vector<NetInterface> rows;
    EXPECT_TRUE(env().listNetInterfaces(&rows).isOk());
    return rows;
  }
  std::vector<BlockDevice> disks() {
    std::vector<BlockDevice> devices;
    EXPECT_TRUE(env().listBlockDevices(&devices).isOk());
    return devices;
  }

 private:
  FakeMachine machine_{sandbox().sysroot()};
};

TEST_F(MachineFactsTest, AvailableWhileSysClassCanBeRead) {
  EXPECT_TRUE(env().machineFactsAvailable().isOk());
  machine().removeSysClass();
  platform::Status status = env().machineFactsAvailable();
  EXPECT_FALSE(status.isOk());
  EXPECT_EQ(status.kind(), ErrorKind::kNotFound);
}

using NoSysfsTest = testsupport::SandboxTest;

TEST_F(NoSysfsTest, NothingAnswersAndNothingIsListed) {
  platform::Env& env = platform::env();
  EXPECT_EQ(env.machineFactsAvailable().kind(), ErrorKind::kNotFound);
  std::string serial = "stale";
  EXPECT_FALSE(env.readDmiField("board_serial", &serial).isOk());
  EXPECT_EQ(serial, "");
  std::vector<PciNetDevice> devices(1);
  std::vector<NetInterface> rows(1);
  std::vector<BlockDevice> disks(1);
  EXPECT_TRUE(env.listPciNetDevices(&devices).isOk());
  EXPECT_TRUE(env.listNetInterfaces(&rows).isOk());
  EXPECT_TRUE(env.listBlockDevices(&disks).isOk());
  EXPECT_TRUE(devices.empty() && rows.empty() && disks.empty());
}

TEST_F(MachineFactsTest, DmiSerialsAreReadAsWrittenLessTheFinalNewline) {
  machine().setDmi(" ", "  SYS 42 ");
  std::string value = "stale";
  ASSERT_TRUE(env().readDmiField("board_serial", &value).isOk());
  EXPECT_EQ(value, " ");
  ASSERT_TRUE(env().readDmiField("product_serial", &value).isOk());
  EXPECT_EQ(value, "  SYS 42 ");
}

TEST_F(MachineFactsTest, UnreadableDmiFieldReadsAsEmpty) {
  machine().setDmi(std::nullopt, "SYS");
  std::string value = "stale";
  EXPECT_FALSE(env().readDmiField("board_serial", &value).isOk());
  EXPECT_EQ(value, "");
}

TEST_F(MachineFactsTest, DmiFieldNameCannotLeaveTheDmiFolder) {
  sandbox().writeFile("sysroot/sys/class/secret", "x\n");
  machine().setDmi("B", "P");
  std::string value = "stale";
  platform::Status status = env().readDmiField("../secret", &value);
  EXPECT_EQ(status.kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(value, "");
}

TEST_F(MachineFactsTest, FakeMachineProcessorNameComesFromCpuInfo) {
  machine().setCpuInfo("  Example(R) CPU X9 @ 3.10GHz ");
  std::string brand;
  ASSERT_TRUE(env().processorBrandString(&brand).isOk());
  EXPECT_EQ(brand, "  Example(R) CPU X9 @ 3.10GHz ");  // first processor's, as written
}

TEST_F(MachineFactsTest, CpuInfoWithoutModelNameGivesEmptyName) {
  sandbox().writeFile("sysroot/proc/cpuinfo", "processor\t: 0\nCPU implementer\t: 0x41\n\n");
  std::string brand = "stale";
  ASSERT_TRUE(env().processorBrandString(&brand).isOk());
  EXPECT_EQ(brand, "");
}

TEST_F(MachineFactsTest, PciNetworkDevicesWithTheirWindowsIdentifiers) {
  machine().addPciNetDevice({"0000:02:1f.3", 0x10ec, 0x8168, 0x1043, 0x8677, 0x15});
  machine().addPciNetDevice({"0000:00:03.0", 0x8086, 0x100e, 0x8086, 0x001e, 0x02});
  FakePciDevice display{"0000:00:02.0"};
  display.classCode = 0x030000;
  machine().addPciNetDevice(display);
  FakePciDevice unbound{"0000:00:04.0", 0x1af4, 0x1000, 0x1af4, 0x0001, 0x00};
  unbound.classCode = 0x028000;
  unbound.enabled = false;
  machine().addPciNetDevice(unbound);

  std::vector<PciNetDevice> devices = pciDevices();
  ASSERT_EQ(devices.size(), 3u);  // the display controller is not a network device
  EXPECT_EQ(devices[0].slot, "0000:00:03.0");
  EXPECT_EQ(devices[0].busNumber, 0);
  EXPECT_EQ(devices[0].address, 3 << 16);
  EXPECT_EQ(devices[0].hardwareId, "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02");
  EXPECT_EQ(devices[0].instanceId, "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086\\0000:00:03.0");
  EXPECT_EQ(devices[0].description, devices[0].hardwareId);
  EXPECT_FALSE(devices[0].disabled);

  EXPECT_EQ(devices[1].slot, "0000:00:04.0");
  EXPECT_TRUE(devices[1].disabled);

  EXPECT_EQ(devices[2].busNumber, 2);
  EXPECT_EQ(devices[2].address, (0x1f << 16) | 3);
  EXPECT_EQ(devices[2].hardwareId, "PCI\\VEN_10EC&DEV_8168&SUBSYS_86771043&REV_15");
}

TEST_F(MachineFactsTest, NoPciFolderMeansNoDevices) {
  EXPECT_TRUE(pciDevices().empty());
  EXPECT_TRUE(interfaces().empty());
  EXPECT_TRUE(disks().empty());
}

TEST_F(MachineFactsTest, InterfacesBelongToTheirPciDevice) {
  machine().addPciNetDevice({"0000:00:03.0", 0x1af4, 0x1000, 0x1af4, 0x0001, 0x00});
  machine().addPciNetDevice({"0000:00:05.0"});
  FakeNetInterface virtio{"ens3", "0000:00:03.0", "52:54:00:ab:CD:ef"};
  virtio.virtioBelowPci = true;
  virtio.ifindex = 3;
  machine().addNetInterface(virtio);
  FakeNetInterface plain{"eth1", "0000:00:05.0", "00:1b:21:00:00:01"};
  plain.up = false;
  plain.ifindex = 2;
  machine().addNetInterface(plain);
  FakeNetInterface loopback{"lo", "", "00:00:00:00:00:00"};
  loopback.type = 772;
  loopback.ifindex = 1;
  machine().addNetInterface(loopback);
  machine().addNetInterface({"docker0", "", "02:42:ac:11:00:01"});

  std::vector<NetInterface> rows = interfaces();
  ASSERT_EQ(rows.size(), 3u);  // the loopback is not Ethernet; table order is ifindex order
  EXPECT_EQ(rows[0].name, "eth1");
  EXPECT_EQ(rows[0].pciSlot, "0000:00:05.0");
  EXPECT_EQ(rows[0].description, "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02");
  EXPECT_FALSE(rows[0].up);
  EXPECT_TRUE(rows[0].hardware);

  EXPECT_EQ(rows[1].name, "ens3");
  EXPECT_EQ(rows[1].pciSlot, "0000:00:03.0");
  EXPECT_EQ(rows[1].description, "PCI\\VEN_1AF4&DEV_1000&SUBSYS_00011AF4&REV_00");
  EXPECT_EQ(rows[1].mac, (std::vector<uint8_t>{0x52, 0x54, 0x00, 0xab, 0xcd, 0xef}));
  EXPECT_TRUE(rows[1].up);

  EXPECT_EQ(rows[2].name, "docker0");
  EXPECT_FALSE(rows[2].hardware);
  EXPECT_EQ(rows[2].pciSlot, "");
  EXPECT_EQ(rows[2].description, "");
}

// The adapter list is the interface table again, each row named by the instance ID of
// the PCI device it belongs to, its MAC written as the management service writes it.
TEST_F(MachineFactsTest, AdapterListNamesEachInterfaceByItsDevice) {
  machine().addPciNetDevice({"0000:00:05.0"});
  FakePciDevice unbound{"0000:00:06.0", 0x1af4, 0x1000, 0x1af4, 0x0001, 0x00};
  unbound.enabled = false;
  machine().addPciNetDevice(unbound);
  FakeNetInterface plain{"eth1", "0000:00:05.0", "00:1b:21:0a:0b:0c"};
  plain.ifindex = 2;
  machine().addNetInterface(plain);
  FakeNetInterface disabled{"eth2", "0000:00:06.0", "52:54:00:ab:cd:ef"};
  disabled.ifindex = 3;
  machine().addNetInterface(disabled);
  machine().addNetInterface({"docker0", "", "02:42:ac:11:00:01"});

  std::vector<platform::NetworkAdapter> adapters;
  ASSERT_TRUE(env().listNetworkAdapters(&adapters).isOk());
  ASSERT_EQ(adapters.size(), 3u);
  EXPECT_EQ(adapters[0].pnpDeviceId, "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086\\0000:00:05.0");
  EXPECT_EQ(adapters[0].description, "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02");
  EXPECT_EQ(adapters[0].macAddress, "00:1B:21:0A:0B:0C");
  EXPECT_EQ(adapters[0].errorCode, 0u);
  EXPECT_EQ(adapters[1].errorCode, 22u);  // its device is disabled
  EXPECT_EQ(adapters[2].pnpDeviceId, "");
  EXPECT_EQ(adapters[2].macAddress, "02:42:AC:11:00:01");
}

TEST_F(MachineFactsTest, DiskSerialSourcesInOrder) {
  machine().addBlockDevice({"sda", "  WD-WCC4 ", "ignored-udev"});
  machine().addBlockDevice({"sdb", std::nullopt, "S3Z9NB0K"});
  FakeBlockDevice ata{"sdc"};
  ata.vpdSerial = std::string("    Z1234567") + '\0' + "junk";
  ata.udevSerial = "Z1234567";
  machine().addBlockDevice(ata);
  machine().addBlockDevice({"sdd", "", std::nullopt});  // an empty attribute is no serial
  FakeBlockDevice stick{"sde", "4C530001", std::nullopt};
  stick.usb = true;
  machine().addBlockDevice(stick);

  std::vector<BlockDevice> devices = disks();
  ASSERT_EQ(devices.size(), 5u);
  EXPECT_EQ(devices[0].name, "sda");
  EXPECT_EQ(devices[0].serial, std::optional<std::string>("  WD-WCC4 "));
  EXPECT_FALSE(devices[0].usb);
  EXPECT_EQ(devices[1].serial, std::optional<std::string>("S3Z9NB0K"));
  EXPECT_EQ(devices[2].serial, std::optional<std::string>("    Z1234567"));
  EXPECT_EQ(devices[3].serial, std::nullopt);
  EXPECT_EQ(devices[4].serial, std::optional<std::string>("4C530001"));
  EXPECT_TRUE(devices[4].usb);
}

TEST_F(MachineFactsTest, OnlyDiskDrivesAreListed) {
  machine().addBlockDevice({"loop0", "L", std::nullopt, false, /*hasDeviceLink=*/false});
  // name, serial, udev serial, usb, device link, VPD serial, SCSI type
  machine().addBlockDevice({"sr0", "CDROM1", std::nullopt, false, true, std::nullopt, "5"});
  machine().addBlockDevice({"sda", "DISK1", std::nullopt, false, true, std::nullopt, "0"});

  std::vector<BlockDevice> devices = disks();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "sda");
}

}  // namespace
