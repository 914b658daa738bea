// How the Win32 backend reads the answers of the management service, the device-setup
// service and the interface table, on recorded answers: those wine gives, and those of a
// desktop with one wired and one wireless adapter. Built on both systems.
#include "platform/machine_fact_answers.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

FactValue text(const char* value) { return FactValue::ofText(value); }
FactValue number(int64_t value) { return FactValue::ofInteger(value); }

TEST(MachineFactAnswersTest, DmiFieldsAreTheFirstRowsSerial) {
  EXPECT_STREQ(dmiFieldClass("board_serial"), "Win32_BaseBoard");
  EXPECT_STREQ(dmiFieldClass("product_serial"), "Win32_BIOS");
  EXPECT_EQ(dmiFieldClass("chassis_serial"), nullptr);

  struct Case {
    const char* what;
    std::vector<FactRow> rows;
    std::string serial;
  };
  const Case cases[] = {
      {"wine's board", {{{"SerialNumber", text("None")}}}, "None"},
      {"wine's BIOS", {{{"SerialNumber", text("0")}}}, "0"},
      {"first row only",
       {{{"SerialNumber", text(" PF2ABCDE ")}}, {{"SerialNumber", text("second")}}},
       " PF2ABCDE "},
      {"null", {{{"SerialNumber", FactValue::null()}}}, ""},
      {"not text", {{{"SerialNumber", number(7)}}}, ""},
      {"not readable", {{}}, ""},
      {"no row", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(firstRowText(c.rows, "SerialNumber"), c.serial) << c.what;
}

TEST(MachineFactAnswersTest, DiskDrivesKeepTheirSerialsAsWritten) {
  const std::vector<FactRow> rows = {
      // wine
      {{"DeviceID", text("\\\\\\\\.\\\\PHYSICALDRIVE0")},
       {"SerialNumber", text("WINEHDISK")},
       {"InterfaceType", text("IDE")}},
      {{"DeviceID", text("\\\\.\\PHYSICALDRIVE1")},
       {"SerialNumber", text("   WD-WCC4N1234567")},
       {"InterfaceType", text("SCSI")}},
      {{"DeviceID", text("\\\\.\\PHYSICALDRIVE2")},
       {"SerialNumber", text("4C530001230419117043")},
       {"InterfaceType", text("USB")}},
      {{"DeviceID", text("\\\\.\\PHYSICALDRIVE3")},
       {"SerialNumber", FactValue::null()},
       {"InterfaceType", text("usb")}},  // the type is compared exactly
      {{"DeviceID", text("\\\\.\\PHYSICALDRIVE4")}, {"SerialNumber", number(12)}},
  };
  const std::vector<BlockDevice> disks = blockDevicesFrom(rows);
  ASSERT_EQ(disks.size(), 5u);
  EXPECT_EQ(disks[0].serial, std::optional<std::string>("WINEHDISK"));
  EXPECT_FALSE(disks[0].usb);
  EXPECT_EQ(disks[1].name, "\\\\.\\PHYSICALDRIVE1");
  EXPECT_EQ(disks[1].serial, std::optional<std::string>("   WD-WCC4N1234567"));
  EXPECT_TRUE(disks[2].usb);
  EXPECT_EQ(disks[3].serial, std::nullopt);  // null adds nothing
  EXPECT_FALSE(disks[3].usb);
  EXPECT_EQ(disks[4].serial, std::nullopt);  // nor does another kind
}

TEST(MachineFactAnswersTest, NetworkAdaptersWithTheirDeviceIdsAndErrorCodes) {
  const std::vector<FactRow> rows = {
      // wine: every adapter with the same made-up PCI device
      {{"Description", text("eth0")},
       {"PNPDeviceID", text("PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02\\3&267A616A&1&18")},
       {"MACAddress", text("02:fc:00:00:00:01")}},
      {{"Description", text("Intel(R) Ethernet Connection I219-V")},
       {"PNPDeviceID", text("PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043&REV_31\\3&11583659&0&FE")},
       {"MACAddress", text("2C:4D:54:01:02:03")},
       {"ConfigManagerErrorCode", number(0)}},
      {{"Description", text("Intel(R) Wi-Fi 6 AX200 160MHz")},
       {"PNPDeviceID", text("PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A\\4&2A6B8F2&0&00E8")},
       {"MACAddress", FactValue::null()},
       {"ConfigManagerErrorCode", number(22)}},
      {{"Description", text("WAN Miniport (IP)")},
       {"PNPDeviceID", text("SWD\\MSRRAS\\MS_NDISWANIP")},
       {"MACAddress", FactValue::null()},
       {"ConfigManagerErrorCode", number(0)}},
  };
  const std::vector<NetworkAdapter> adapters = networkAdaptersFrom(rows);
  ASSERT_EQ(adapters.size(), 4u);
  EXPECT_EQ(adapters[0].description, "eth0");
  EXPECT_EQ(adapters[0].macAddress, "02:fc:00:00:00:01");
  EXPECT_EQ(adapters[0].errorCode, 0u);  // not told
  EXPECT_EQ(adapters[1].pnpDeviceId,
            "PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043&REV_31\\3&11583659&0&FE");
  EXPECT_EQ(adapters[1].macAddress, "2C:4D:54:01:02:03");
  EXPECT_EQ(adapters[2].errorCode, 22u);
  EXPECT_EQ(adapters[2].macAddress, "");
  EXPECT_EQ(adapters[3].pnpDeviceId, "SWD\\MSRRAS\\MS_NDISWANIP");
}

TEST(MachineFactAnswersTest, OnlyNetClassDevicesAreCandidates) {
  SetupDeviceAnswer wired;
  wired.className = "Net";
  wired.description = "Intel(R) Ethernet Connection I219-V";
  wired.busNumber = 0;
  wired.address = 0x1f0006;
  wired.hardwareIds = {"PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043&REV_31",
                       "PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043",
                       "PCI\\VEN_8086&DEV_15B8&CC_020000"};
  wired.instanceId = "PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043&REV_31\\3&11583659&0&FE";
  const std::optional<PciNetDevice> device = pciNetDeviceFrom(wired);
  ASSERT_TRUE(device.has_value());
  EXPECT_EQ(device->busNumber, 0);
  EXPECT_EQ(device->address, 0x1f0006);
  EXPECT_EQ(device->hardwareId, "PCI\\VEN_8086&DEV_15B8&SUBSYS_86721043&REV_31");  // the first
  EXPECT_EQ(device->instanceId, wired.instanceId);
  EXPECT_EQ(device->description, wired.description);
  EXPECT_FALSE(device->disabled);

  struct Case {
    const char* what;
    std::optional<uint32_t> problem;
    bool disabled;
  };
  const Case problems[] = {{"no problem", std::nullopt, false},
                           {"disabled (22)", 22u, true},
                           {"no driver (28)", 28u, false}};
  for (const Case& c : problems) {
    SetupDeviceAnswer answer = wired;
    answer.problem = c.problem;
    EXPECT_EQ(pciNetDeviceFrom(answer)->disabled, c.disabled) << c.what;
  }

  SetupDeviceAnswer unreadable;
  unreadable.className = "Net";
  const std::optional<PciNetDevice> empty = pciNetDeviceFrom(unreadable);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->hardwareId, "");
  EXPECT_EQ(empty->description, "");
  EXPECT_EQ(empty->busNumber, 0);

  for (const char* other : {"Display", "net", "System"}) {
    SetupDeviceAnswer answer = wired;
    answer.className = other;
    EXPECT_FALSE(pciNetDeviceFrom(answer).has_value()) << other;
  }
  SetupDeviceAnswer noClass = wired;
  noClass.className.reset();
  EXPECT_FALSE(pciNetDeviceFrom(noClass).has_value());
}

TEST(MachineFactAnswersTest, InterfaceTableKeepsEthernetRows) {
  InterfaceRowAnswer wine;  // as wine gives the host's eth0
  wine.type = 6;
  wine.hardwareInterface = true;
  wine.adminStatus = 1;
  wine.alias = "eth0";
  wine.description = "eth0";
  wine.physicalAddress = {0x02, 0xfc, 0x00, 0x00, 0x00, 0x01};
  const std::optional<NetInterface> row = netInterfaceFrom(wine);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->name, "eth0");
  EXPECT_EQ(row->description, "eth0");
  EXPECT_EQ(row->mac, wine.physicalAddress);
  EXPECT_TRUE(row->up);
  EXPECT_TRUE(row->hardware);

  InterfaceRowAnswer down = wine;
  down.adminStatus = 2;
  down.hardwareInterface = false;
  EXPECT_FALSE(netInterfaceFrom(down)->up);
  EXPECT_FALSE(netInterfaceFrom(down)->hardware);

  for (uint32_t type : {24u /* loopback */, 71u /* 802.11 */, 131u /* tunnel */}) {
    InterfaceRowAnswer other = wine;
    other.type = type;
    EXPECT_FALSE(netInterfaceFrom(other).has_value()) << type;
  }
}

}  // namespace
}  // namespace platform
