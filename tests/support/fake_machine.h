#pragma once
// FakeMachine: builds the machine facts of a Linux machine (sysfs, procfs, udev records)
// under a system root folder, laid out as the kernel lays them out, symbolic links
// included, so that the readers of src/platform/posix/ meet what a real machine shows.
//
//   testsupport::FakeMachine machine(sandbox().sysroot());
//   machine.addPciNetDevice({"0000:00:03.0", 0x8086, 0x100e, 0x8086, 0x001e, 0x02});
//   machine.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:12:34:56"});
//   machine.setDmi("BOARD-1", "SYSTEM-1");
//   machine.setCpuInfo("Example CPU @ 2.00GHz");
//   machine.addBlockDevice({"sda", "WD-123", std::nullopt});
//
// The constructor makes R/sys/class (the machine answers at all); the other folders appear
// as things are added. Helpers fail the test (ADD_FAILURE) when the file system refuses.
#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct FakePciDevice {
  std::string slot = "";  // "DDDD:BB:DD.F"
  uint16_t vendor = 0x8086;
  uint16_t device = 0x100e;
  uint16_t subsystemVendor = 0x8086;
  uint16_t subsystemDevice = 0x001e;
  uint8_t revision = 0x02;
  uint32_t classCode = 0x020000;  // network controller, Ethernet
  bool enabled = true;            // the "enable" attribute; false = no driver holds it
};

struct FakeNetInterface {
  std::string name;          // "eth0"
  std::string pciSlot = "";  // "" = a virtual interface without a device link
  std::string mac = "52:54:00:12:34:56";
  bool up = true;
  int type = 1;                 // 1 Ethernet, 772 loopback, ...
  bool virtioBelowPci = false;  // the device link names a virtio device below the PCI one
  int ifindex = 0;              // 0 = one past the largest index given so far
};

struct FakeBlockDevice {
  std::string name = "";                                 // "sda"
  std::optional<std::string> serial = std::nullopt;      // device/serial, plus "\n"
  std::optional<std::string> udevSerial = std::nullopt;  // ID_SERIAL_SHORT of the udev record
  bool usb = false;                                      // attached through a USB bus
  bool hasDeviceLink = true;                             // false: a loop/ram-like device
  std::optional<std::string> vpdSerial = std::nullopt;   // device/vpd_pg80 (page 0x80)
  std::optional<std::string> scsiType = std::nullopt;    // device/type, "5" = optical drive
};

class FakeMachine {
 public:
  // |sysroot| is the folder BRUME_SYSROOT names; it must outlive this object's use.
  explicit FakeMachine(std::string sysroot);

  void addPciNetDevice(const FakePciDevice& device);
  void addNetInterface(const FakeNetInterface& interface);
  // Each serial is written with the kernel's final newline; std::nullopt leaves the
  // attribute missing (an unreadable DMI field).
  void setDmi(const std::optional<std::string>& boardSerial,
              const std::optional<std::string>& productSerial);
  void setCpuInfo(const std::string& modelName);
  void addBlockDevice(const FakeBlockDevice& device);
  // The machine no longer answers at all: R/sys/class is gone.
  void removeSysClass();

  const std::string& sysroot() const { return sysroot_; }

 private:
  std::string path(const std::string& relative) const;
  void write(const std::string& relative, const std::string& bytes) const;
  void link(const std::string& target, const std::string& relative) const;
  void makeDirectories(const std::string& relative) const;
  void writeDeviceAttributes(const std::string& deviceFolder, const FakeBlockDevice& device) const;

  std::string sysroot_;
  int nextIfindex_ = 2;  // 1 is the loopback's
  int nextScsiHost_ = 0;
  int nextMinor_ = 0;
  int nextVirtio_ = 0;
};

}  // namespace testsupport
