// The fake machine's answers in a file of its system root, sys\fake-machine-facts: each text
// as its length, ':' and its bytes; each number and flag as a decimal text the same way.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/path.h"
#include "support/fake_machine_facts_win32.h"

namespace testsupport {
namespace {

std::string factsFile(const std::string& sysroot) {
  return platform::joinPath(platform::joinPath(sysroot, "sys"), "fake-machine-facts");
}

class Writer {
 public:
  void text(const std::string& value) { out_ << value.size() << ':' << value; }
  void number(int64_t value) { text(std::to_string(value)); }
  void optional(const std::optional<std::string>& value) {
    number(value ? 1 : 0);
    if (value) text(*value);
  }
  std::string bytes() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

class Reader {
 public:
  explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}

  bool text(std::string* value) {
    const size_t colon = bytes_.find(':', at_);
    if (colon == std::string::npos || colon == at_) return false;
    const std::string length = bytes_.substr(at_, colon - at_);
    if (length.find_first_not_of("0123456789") != std::string::npos) return false;
    const size_t size = std::stoul(length);
    if (size > bytes_.size() - colon - 1) return false;
    *value = bytes_.substr(colon + 1, size);
    at_ = colon + 1 + size;
    return true;
  }
  template <typename Number>
  bool number(Number* value) {
    std::string digits;
    if (!text(&digits) || digits.empty() ||
        digits.find_first_not_of("-0123456789") != std::string::npos) {
      return false;
    }
    *value = static_cast<Number>(std::stoll(digits));
    return true;
  }
  bool flag(bool* value) {
    int number = 0;
    if (!this->number(&number)) return false;
    *value = number != 0;
    return true;
  }
  bool optional(std::optional<std::string>* value) {
    bool present = false;
    if (!flag(&present)) return false;
    value->reset();
    if (!present) return true;
    std::string text;
    if (!this->text(&text)) return false;
    *value = text;
    return true;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

std::string serialized(const FakeMachineFacts& facts) {
  Writer out;
  out.number(facts.available);
  out.optional(facts.boardSerial);
  out.optional(facts.productSerial);
  out.optional(facts.cpuModelName);
  out.number(static_cast<int64_t>(facts.pciDevices.size()));
  for (const platform::PciNetDevice& device : facts.pciDevices) {
    out.text(device.slot);
    out.number(device.busNumber);
    out.number(device.address);
    out.text(device.hardwareId);
    out.text(device.instanceId);
    out.text(device.description);
    out.number(device.disabled);
  }
  out.number(static_cast<int64_t>(facts.interfaces.size()));
  for (const platform::NetInterface& row : facts.interfaces) {
    out.text(row.name);
    out.text(row.description);
    out.text(row.pciSlot);
    out.text(std::string(row.mac.begin(), row.mac.end()));
    out.number(row.up);
    out.number(row.hardware);
  }
  out.number(static_cast<int64_t>(facts.adapters.size()));
  for (const platform::NetworkAdapter& adapter : facts.adapters) {
    out.text(adapter.description);
    out.text(adapter.pnpDeviceId);
    out.text(adapter.macAddress);
    out.number(adapter.errorCode);
  }
  out.number(static_cast<int64_t>(facts.disks.size()));
  for (const platform::BlockDevice& disk : facts.disks) {
    out.text(disk.name);
    out.optional(disk.serial);
    out.number(disk.usb);
  }
  return out.bytes();
}

bool parsed(Reader& in, FakeMachineFacts* facts) {
  size_t count = 0;
  if (!in.flag(&facts->available) || !in.optional(&facts->boardSerial) ||
      !in.optional(&facts->productSerial) || !in.optional(&facts->cpuModelName) ||
      !in.number(&count)) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    platform::PciNetDevice device;
    if (!in.text(&device.slot) || !in.number(&device.busNumber) || !in.number(&device.address) ||
        !in.text(&device.hardwareId) || !in.text(&device.instanceId) ||
        !in.text(&device.description) || !in.flag(&device.disabled)) {
      return false;
    }
    facts->pciDevices.push_back(device);
  }
  if (!in.number(&count)) return false;
  for (size_t i = 0; i < count; ++i) {
    platform::NetInterface row;
    std::string mac;
    if (!in.text(&row.name) || !in.text(&row.description) || !in.text(&row.pciSlot) ||
        !in.text(&mac) || !in.flag(&row.up) || !in.flag(&row.hardware)) {
      return false;
    }
    row.mac.assign(mac.begin(), mac.end());
    facts->interfaces.push_back(row);
  }
  if (!in.number(&count)) return false;
  for (size_t i = 0; i < count; ++i) {
    platform::NetworkAdapter adapter;
    if (!in.text(&adapter.description) || !in.text(&adapter.pnpDeviceId) ||
        !in.text(&adapter.macAddress) || !in.number(&adapter.errorCode)) {
      return false;
    }
    facts->adapters.push_back(adapter);
  }
  if (!in.number(&count)) return false;
  for (size_t i = 0; i < count; ++i) {
    platform::BlockDevice disk;
    if (!in.text(&disk.name) || !in.optional(&disk.serial) || !in.flag(&disk.usb)) return false;
    facts->disks.push_back(disk);
  }
  return in.atEnd();
}

}  // namespace

std::mutex& fakeMachineFactsLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

bool saveFakeMachineFacts(const std::string& sysroot, const FakeMachineFacts& facts) {
  const std::string file = factsFile(sysroot);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::u8path(platform::parentFolder(file)), error);
  std::ofstream out(std::filesystem::u8path(file), std::ios::binary | std::ios::trunc);
  const std::string bytes = serialized(facts);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool loadFakeMachineFacts(const std::string& sysroot, FakeMachineFacts* facts) {
  std::ifstream in(std::filesystem::u8path(factsFile(sysroot)), std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Reader reader(bytes.str());
  *facts = FakeMachineFacts();
  return parsed(reader, facts);
}

}  // namespace testsupport
