// FakeMachine on Windows: the same facts as the Linux tree would give through the POSIX
// backend, as the Env calls answer them, written to the system root's facts file after
// every change (fake_machine_facts_win32.h).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "support/fake_machine.h"
#include "support/fake_machine_facts_win32.h"

namespace testsupport {
namespace {

constexpr uint32_t kDisabledErrorCode = 22;
constexpr char kOpticalScsiType[] = "5";

struct Machine {
  FakeMachineFacts facts;
  std::map<std::string, FakePciDevice> pci;         // by slot: sysfs lists them in name order
  std::multimap<int, FakeNetInterface> interfaces;  // by ifindex
  std::map<std::string, FakeBlockDevice> disks;     // by name
};

std::map<std::string, std::unique_ptr<Machine>>& machines() {
  static auto* all = new std::map<std::string, std::unique_ptr<Machine>>();
  return *all;
}

Machine& machineOf(const std::string& sysroot) {
  std::unique_ptr<Machine>& machine = machines()[sysroot];
  if (!machine) machine = std::make_unique<Machine>();
  return *machine;
}

std::string hardwareIdOf(const FakePciDevice& device) {
  char text[64];
  std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X", device.vendor,
                device.device, device.subsystemDevice, device.subsystemVendor, device.revision);
  return text;
}

std::string instanceIdOf(const FakePciDevice& device) {
  const std::string id = hardwareIdOf(device);
  return id.substr(0, id.rfind("&REV_")) + "\\" + device.slot;
}

int hexAt(const std::string& text, size_t at, size_t count) {
  return std::stoi(text.substr(at, count), nullptr, 16);
}

// "AA:bb:..." as bytes; none for another form.
std::vector<uint8_t> macBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at + 2 <= text.size(); at += 3) {
    if (!std::isxdigit(static_cast<unsigned char>(text[at])) ||
        !std::isxdigit(static_cast<unsigned char>(text[at + 1])) ||
        (at + 2 < text.size() && text[at + 2] != ':')) {
      return {};
    }
    bytes.push_back(static_cast<uint8_t>(hexAt(text, at, 2)));
  }
  return bytes;
}

std::string macText(const std::vector<uint8_t>& mac) {
  std::string text;
  for (uint8_t byte : mac) {
    char digits[4];
    std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : ":%02X", byte);
    text += digits;
  }
  return text;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

// The drive's serial as the POSIX backend finds it: the device's attribute, the serial
// page up to a zero byte, then the udev record.
std::optional<std::string> serialOf(const FakeBlockDevice& disk) {
  if (auto serial = nonEmpty(disk.serial)) return serial;
  if (disk.vpdSerial) {
    if (auto serial = nonEmpty(disk.vpdSerial->substr(0, disk.vpdSerial->find('\0')))) {
      return serial;
    }
  }
  return nonEmpty(disk.udevSerial);
}

// The Env answers of everything added so far.
void rebuild(Machine& machine) {
  FakeMachineFacts& facts = machine.facts;
  facts.pciDevices.clear();
  for (const auto& [slot, device] : machine.pci) {
    if (((device.classCode >> 16) & 0xFF) != 0x02) continue;
    platform::PciNetDevice entry;
    entry.slot = slot;
    entry.busNumber = hexAt(slot, 5, 2);
    entry.address = (hexAt(slot, 8, 2) << 16) | hexAt(slot, 11, 1);
    entry.hardwareId = hardwareIdOf(device);
    entry.instanceId = instanceIdOf(device);
    entry.description = entry.hardwareId;
    entry.disabled = !device.enabled;
    facts.pciDevices.push_back(entry);
  }
  facts.interfaces.clear();
  facts.adapters.clear();
  for (const auto& [index, added] : machine.interfaces) {
    if (added.type != 1) continue;
    platform::NetInterface row;
    row.name = added.name;
    row.hardware = !added.pciSlot.empty();
    row.mac = macBytes(added.mac);
    row.up = added.up;
    platform::NetworkAdapter adapter;
    auto owner = machine.pci.find(added.pciSlot);
    if (owner != machine.pci.end()) {
      row.pciSlot = added.pciSlot;
      row.description = hardwareIdOf(owner->second);
      adapter.pnpDeviceId = instanceIdOf(owner->second);
      if (!owner->second.enabled) adapter.errorCode = kDisabledErrorCode;
    }
    adapter.description = row.description;
    adapter.macAddress = macText(row.mac);
    facts.interfaces.push_back(row);
    facts.adapters.push_back(adapter);
  }
  facts.disks.clear();
  for (const auto& [name, disk] : machine.disks) {
    if (!disk.hasDeviceLink || disk.scsiType == std::optional<std::string>(kOpticalScsiType)) {
      continue;
    }
    platform::BlockDevice entry;
    entry.name = name;
    entry.serial = serialOf(disk);
    entry.usb = disk.usb;
    facts.disks.push_back(entry);
  }
}

// Writes the machine's answers for the sandbox's Env and the programs a test starts.
void publish(const std::string& sysroot, const Machine& machine) {
  if (!saveFakeMachineFacts(sysroot, machine.facts)) {
    ADD_FAILURE() << "cannot write the fake machine's facts in " << sysroot;
  }
}

}  // namespace

// A new machine: where a test makes one anew, it has removed the old one's folders first.
FakeMachine::FakeMachine(std::string sysroot) : sysroot_(std::move(sysroot)) {
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  std::unique_ptr<Machine>& machine = machines()[sysroot_];
  machine = std::make_unique<Machine>();
  publish(sysroot_, *machine);
}

void FakeMachine::addPciNetDevice(const FakePciDevice& device) {
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  Machine& machine = machineOf(sysroot_);
  machine.pci[device.slot] = device;
  rebuild(machine);
  publish(sysroot_, machine);
}

void FakeMachine::addNetInterface(const FakeNetInterface& interface) {
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  Machine& machine = machineOf(sysroot_);
  const int ifindex = interface.ifindex != 0 ? interface.ifindex : nextIfindex_;
  nextIfindex_ = std::max(nextIfindex_, ifindex + 1);
  machine.interfaces.emplace(ifindex, interface);
  rebuild(machine);
  publish(sysroot_, machine);
}

void FakeMachine::setDmi(const std::optional<std::string>& boardSerial,
                         const std::optional<std::string>& productSerial) {
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  Machine& machine = machineOf(sysroot_);
  if (boardSerial) machine.facts.boardSerial = boardSerial;
  if (productSerial) machine.facts.productSerial = productSerial;
  publish(sysroot_, machine);
}

void FakeMachine::setCpuInfo(const std::string& modelName) {
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  Machine& machine = machineOf(sysroot_);
  machine.facts.cpuModelName = modelName;
  publish(sysroot_, machine);
}

void FakeMachine::addBlockDevice(const FakeBlockDevice& device) {
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  Machine& machine = machineOf(sysroot_);
  machine.disks[device.name] = device;
  rebuild(machine);
  publish(sysroot_, machine);
}

void FakeMachine::removeSysClass() {
  std::lock_guard<std::mutex> lock(fakeMachineFactsLock());
  Machine& machine = machineOf(sysroot_);
  machine.facts.available = false;
  publish(sysroot_, machine);
}

}  // namespace testsupport
