#include "support/fake_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPciRoot = "sys/devices/pci0000:00/";
constexpr const char* kSataController = "0000:00:1f.2";
constexpr const char* kUsbController = "0000:00:14.0";
constexpr int kSdMajor = 8;
constexpr int kSdMinorsPerDisk = 16;

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, value);
  return text;
}

// The part of a sysroot-relative "sys/..." path below "sys/".
std::string belowSys(const std::string& relative) { return relative.substr(4); }

}  // namespace

FakeMachine::FakeMachine(std::string sysroot) : sysroot_(std::move(sysroot)) {
  makeDirectories("sys/class");
}

std::string FakeMachine::path(const std::string& relative) const {
  return sysroot_ + "/" + relative;
}

void FakeMachine::makeDirectories(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(path(relative), error);
  if (error) ADD_FAILURE() << "cannot create " << path(relative) << ": " << error.message();
}

void FakeMachine::write(const std::string& relative, const std::string& bytes) const {
  makeDirectories(fs::path(relative).parent_path().string());
  std::ofstream file(path(relative), std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) ADD_FAILURE() << "cannot write " << path(relative);
}

void FakeMachine::link(const std::string& target, const std::string& relative) const {
  makeDirectories(fs::path(relative).parent_path().string());
  std::error_code error;
  fs::create_symlink(target, path(relative), error);
  if (error) ADD_FAILURE() << "cannot link " << path(relative) << ": " << error.message();
}

void FakeMachine::addPciNetDevice(const FakePciDevice& device) {
  const std::string folder = kPciRoot + device.slot;
  write(folder + "/vendor", hex(device.vendor, 4) + "\n");
  write(folder + "/device", hex(device.device, 4) + "\n");
  write(folder + "/subsystem_vendor", hex(device.subsystemVendor, 4) + "\n");
  write(folder + "/subsystem_device", hex(device.subsystemDevice, 4) + "\n");
  write(folder + "/revision", hex(device.revision, 2) + "\n");
  write(folder + "/class", hex(device.classCode, 6) + "\n");
  write(folder + "/enable", device.enabled ? "1\n" : "0\n");
  link("../../../devices/pci0000:00/" + device.slot, "sys/bus/pci/devices/" + device.slot);
}

void FakeMachine::addNetInterface(const FakeNetInterface& interface) {
  std::string parent;
  if (interface.pciSlot.empty()) {
    parent = "sys/devices/virtual";
  } else {
    parent = kPciRoot + interface.pciSlot;
    if (interface.virtioBelowPci) parent += "/virtio" + std::to_string(nextVirtio_++);
  }
  const std::string folder = parent + "/net/" + interface.name;
  const int ifindex = interface.ifindex != 0 ? interface.ifindex : nextIfindex_;
  nextIfindex_ = std::max(nextIfindex_, ifindex + 1);
  write(folder + "/type", std::to_string(interface.type) + "\n");
  write(folder + "/address", interface.mac + "\n");
  write(folder + "/flags", interface.up ? "0x1003\n" : "0x1002\n");
  write(folder + "/ifindex", std::to_string(ifindex) + "\n");
  if (!interface.pciSlot.empty()) link("../..", folder + "/device");
  link("../../" + belowSys(folder), "sys/class/net/" + interface.name);
}

void FakeMachine::setDmi(const std::optional<std::string>& boardSerial,
                         const std::optional<std::string>& productSerial) {
  const std::string folder = "sys/devices/virtual/dmi/id";
  makeDirectories(folder);
  if (boardSerial) write(folder + "/board_serial", *boardSerial + "\n");
  if (productSerial) write(folder + "/product_serial", *productSerial + "\n");
  std::error_code error;
  if (!fs::is_symlink(path("sys/class/dmi/id"), error)) {
    link("../../devices/virtual/dmi/id", "sys/class/dmi/id");
  }
}

void FakeMachine::setCpuInfo(const std::string& modelName) {
  write("proc/cpuinfo",
        "processor\t: 0\nvendor_id\t: GenuineExample\ncpu family\t: 6\nmodel\t\t: 85\n"
        "model name\t: " +
            modelName + "\nstepping\t: 7\n\nprocessor\t: 1\nmodel name\t: second\n\n");
}

void FakeMachine::addBlockDevice(const FakeBlockDevice& device) {
  std::string folder;
  std::string deviceFolder;
  if (device.hasDeviceLink) {
    const int host = nextScsiHost_++;
    const std::string h = std::to_string(host);
    const std::string port = std::to_string(host + 1);
    const std::string scsi = "host" + h + "/target" + h + ":0:0/" + h + ":0:0:0";
    deviceFolder = device.usb
                       ? kPciRoot + std::string(kUsbController) + "/usb1/1-" + port + "/1-" + port +
                             ":1.0/" + scsi
                       : kPciRoot + std::string(kSataController) + "/ata" + port + "/" + scsi;
    folder = deviceFolder + "/block/" + device.name;
    link("../..", folder + "/device");
  } else {
    folder = "sys/devices/virtual/block/" + device.name;
  }
  const std::string majorMinor =
      std::to_string(kSdMajor) + ":" + std::to_string(kSdMinorsPerDisk * nextMinor_++);
  write(folder + "/dev", majorMinor + "\n");
  if (device.hasDeviceLink) writeDeviceAttributes(deviceFolder, device);
  if (device.udevSerial) {
    write("run/udev/data/b" + majorMinor,
          "S:disk/by-id/fake-" + device.name +
              "\nE:ID_TYPE=disk\nE:ID_SERIAL_SHORT=" + *device.udevSerial + "\nE:ID_BUS=ata\n");
  }
  link("../" + belowSys(folder), "sys/block/" + device.name);
}

void FakeMachine::writeDeviceAttributes(const std::string& deviceFolder,
                                        const FakeBlockDevice& device) const {
  if (device.serial) write(deviceFolder + "/serial", *device.serial + "\n");
  if (device.scsiType) write(deviceFolder + "/type", *device.scsiType + "\n");
  if (device.vpdSerial) {
    const size_t length = device.vpdSerial->size();
    std::string page = {'\0', static_cast<char>(0x80), static_cast<char>(length >> 8),
                        static_cast<char>(length & 0xFF)};
    write(deviceFolder + "/vpd_pg80", page + *device.vpdSerial);
  }
}

void FakeMachine::removeSysClass() {
  std::error_code error;
  fs::remove_all(path("sys/class"), error);
  if (error) ADD_FAILURE() << "cannot remove " << path("sys/class") << ": " << error.message();
}

}  // namespace testsupport
