// The machine facts of a Linux machine, read from sysfs, procfs and the udev database under
// the system root R (docs/platform.md, "Machine facts"):
//   DMI serials        R/sys/class/dmi/id/{board_serial,product_serial}
//   processor name     CPUID leaves 0x80000002-4, else R/proc/cpuinfo "model name"
//   PCI net devices    R/sys/bus/pci/devices/* of class 0x02xxxx
//   interface table    R/sys/class/net/* of type 1 (ARPHRD_ETHER)
//   adapter list       the same interfaces, named by their PCI device's instance ID
//   disk drives        R/sys/block/* with a device link
// A sysfs attribute's text is taken as read, less the one final newline the kernel adds.

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/posix/error_posix.h"
#include "platform/posix/machine_facts_posix.h"

namespace platform::posix {
namespace {

constexpr const char* kSysClass = "/sys/class";
constexpr const char* kDmiFolder = "/sys/class/dmi/id/";
constexpr const char* kCpuInfo = "/proc/cpuinfo";
constexpr const char* kCpuInfoModelName = "model name";
constexpr const char* kPciDevices = "/sys/bus/pci/devices";
constexpr const char* kNetClass = "/sys/class/net";
constexpr const char* kBlockClass = "/sys/block";
constexpr const char* kUdevData = "/run/udev/data/b";
constexpr const char* kUdevSerialShort = "E:ID_SERIAL_SHORT=";

constexpr unsigned kPciClassNetwork = 0x02;
constexpr int kInterfaceTypeEthernet = 1;      // ARPHRD_ETHER
constexpr unsigned kInterfaceFlagUp = 0x1;     // IFF_UP
constexpr const char* kScsiTypeOptical = "5";  // CD/DVD: not a disk drive
constexpr unsigned char kVpdSerialPage = 0x80;
constexpr size_t kVpdHeaderBytes = 4;
constexpr size_t kMaxAttributeBytes = 64 * 1024;
constexpr uint32_t kDeviceDisabledCode = 22;  // the configuration manager's "disabled"

// ---- small readers ----
// Every file and folder is reached through the backend's own Env: one reader, one lister
// and one stat for the whole backend. It is the real one, never the process-wide Env, so
// that the facts are the machine's (or the system root's) whatever a test wraps around.

Status readWholeFile(const std::string& path, std::string* data) {
  return defaultEnv().readFile(path, data, kMaxAttributeBytes);
}

// A sysfs attribute: its text without the kernel's one final newline.
Status readAttribute(const std::string& path, std::string* text) {
  std::string data;
  Status status = readWholeFile(path, &data);
  if (!status) return status;
  if (!data.empty() && data.back() == '\n') data.pop_back();
  *text = std::move(data);
  return Status::ok();
}

std::optional<std::string> attribute(const std::string& path) {
  std::string text;
  if (!readAttribute(path, &text)) return std::nullopt;
  return text;
}

// Parses "0x8086" or "8086" (hex) or, with |base| 10, "1".
std::optional<unsigned long> parseNumber(const std::optional<std::string>& text, int base) {
  if (!text || text->empty()) return std::nullopt;
  const char* begin = text->c_str();
  char* end = nullptr;
  errno = 0;
  unsigned long value = std::strtoul(begin, &end, base);
  if (errno != 0 || end == begin || *end != '\0') return std::nullopt;
  return value;
}

// Entry names of |folder|, sorted so that every listing comes in one stable order. A
// listing that breaks off fails: a partial one is never taken for the whole.
Status sortedEntries(const std::string& folder, std::vector<std::string>* names) {
  Status status = defaultEnv().listDirectory(folder, names);
  if (!status) return status;
  std::sort(names->begin(), names->end());
  return Status::ok();
}

bool isSymlink(const std::string& path) {
  return defaultEnv().pathInfo(path).type == PathType::kSymlink;
}

// The path resolved, links followed; "" when it leads nowhere.
std::string resolvedPath(const std::string& path) {
  std::string resolved;
  if (!defaultEnv().realPath(path, &resolved)) return std::string();
  return resolved;
}

// Whether something is at |path|, links followed.
bool pathExists(const std::string& path) { return !resolvedPath(path).empty(); }

// The folders of |path| below the system root, deepest first.
std::vector<std::string> componentsDeepestFirst(const std::string& sysroot,
                                                const std::string& path) {
  std::string below = path;
  const std::string root = sysroot.empty() ? std::string() : resolvedPath(sysroot);
  if (!root.empty() && below.compare(0, root.size(), root) == 0) below.erase(0, root.size());
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < below.size()) {
    size_t end = below.find('/', start);
    if (end == std::string::npos) end = below.size();
    if (end > start) parts.push_back(below.substr(start, end - start));
    start = end + 1;
  }
  std::reverse(parts.begin(), parts.end());
  return parts;
}

// ---- PCI ----

struct PciSlot {
  unsigned domain = 0, bus = 0, device = 0, function = 0;
};

bool isHexDigits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// "DDDD:BB:DD.F", the form of a PCI device's sysfs name.
std::optional<PciSlot> parsePciSlot(const std::string& name) {
  if (name.size() != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.') {
    return std::nullopt;
  }
  if (!isHexDigits(name, 0, 4) || !isHexDigits(name, 5, 2) || !isHexDigits(name, 8, 2) ||
      !isHexDigits(name, 11, 1)) {
    return std::nullopt;
  }
  PciSlot slot;
  slot.domain = std::stoul(name.substr(0, 4), nullptr, 16);
  slot.bus = std::stoul(name.substr(5, 2), nullptr, 16);
  slot.device = std::stoul(name.substr(8, 2), nullptr, 16);
  slot.function = std::stoul(name.substr(11, 1), nullptr, 16);
  return slot;
}

std::string pciFolder(const std::string& sysroot, const std::string& slot) {
  return sysroot + kPciDevices + "/" + slot;
}

// The Windows hardware ID "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssuuuu&REV_rr" built from the
// device's ID attributes; "" when one of them cannot be read.
std::string pciHardwareId(const std::string& folder) {
  auto vendor = parseNumber(attribute(folder + "/vendor"), 16);
  auto device = parseNumber(attribute(folder + "/device"), 16);
  auto subsystemVendor = parseNumber(attribute(folder + "/subsystem_vendor"), 16);
  auto subsystemDevice = parseNumber(attribute(folder + "/subsystem_device"), 16);
  auto revision = parseNumber(attribute(folder + "/revision"), 16);
  if (!vendor || !device || !subsystemVendor || !subsystemDevice || !revision) return "";
  char text[64];
  std::snprintf(text, sizeof text, "PCI\\VEN_%04lX&DEV_%04lX&SUBSYS_%04lX%04lX&REV_%02lX",
                *vendor & 0xFFFF, *device & 0xFFFF, *subsystemDevice & 0xFFFF,
                *subsystemVendor & 0xFFFF, *revision & 0xFF);
  return text;
}

// The hardware ID without "&REV_rr", a backslash and the slot name.
std::string pciInstanceId(const std::string& hardwareId, const std::string& slot) {
  if (hardwareId.empty()) return "";
  size_t revision = hardwareId.rfind("&REV_");
  return hardwareId.substr(0, revision) + "\\" + slot;
}

// The first PCI device among the ancestors of |devicePath| (itself included).
std::string owningPciSlot(const std::string& sysroot, const std::string& devicePath) {
  for (const std::string& part : componentsDeepestFirst(sysroot, devicePath)) {
    if (parsePciSlot(part) && pathExists(pciFolder(sysroot, part))) return part;
  }
  return "";
}

// ---- network interfaces ----

std::vector<uint8_t> parseMac(const std::string& text) {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  while (at + 2 <= text.size() && isHexDigits(text, at, 2)) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
    at += 2;
    if (at == text.size()) return bytes;
    if (text[at] != ':') return {};
    ++at;
  }
  return at == text.size() ? bytes : std::vector<uint8_t>();
}

// "AA:BB:CC:DD:EE:FF", as the management service writes an adapter's MAC address.
std::string macAddressText(const std::vector<uint8_t>& mac) {
  std::string text;
  for (uint8_t byte : mac) {
    char digits[4];
    std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : ":%02X", byte);
    text += digits;
  }
  return text;
}

bool pciDeviceDisabled(const std::string& folder) {
  return attribute(folder + "/enable") == std::optional<std::string>("0");
}

// ---- block devices ----

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// The unit serial number page (SCSI VPD 0x80): a 4-byte header, then the serial.
std::optional<std::string> vpdSerial(const std::string& path) {
  std::string page;
  if (!readWholeFile(path, &page)) return std::nullopt;
  if (page.size() < kVpdHeaderBytes || static_cast<unsigned char>(page[1]) != kVpdSerialPage) {
    return std::nullopt;
  }
  size_t length = (static_cast<unsigned char>(page[2]) << 8) | static_cast<unsigned char>(page[3]);
  std::string serial = page.substr(kVpdHeaderBytes, length);
  serial = serial.substr(0, serial.find('\0'));
  return nonEmpty(serial);
}

bool isMajorMinor(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ':' || (c >= '0' && c <= '9'); }) &&
         text.find(':', colon + 1) == std::string::npos;
}

std::optional<std::string> udevSerial(const std::string& sysroot, const std::string& blockFolder) {
  auto majorMinor = attribute(blockFolder + "/dev");
  if (!majorMinor || !isMajorMinor(*majorMinor)) return std::nullopt;
  std::string record;
  if (!readWholeFile(sysroot + kUdevData + *majorMinor, &record)) return std::nullopt;
  const std::string key = kUdevSerialShort;
  size_t start = 0;
  while (start < record.size()) {
    size_t end = record.find('\n', start);
    if (end == std::string::npos) end = record.size();
    if (record.compare(start, key.size(), key) == 0) {
      return nonEmpty(record.substr(start + key.size(), end - start - key.size()));
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The drive's serial: the device's own attribute (SCSI, USB, NVMe), the block device's
// (virtio), the VPD serial page (ATA through libata), then the udev record. An empty
// attribute counts as none.
std::optional<std::string> driveSerial(const std::string& sysroot, const std::string& folder) {
  if (auto serial = nonEmpty(attribute(folder + "/device/serial"))) return serial;
  if (auto serial = nonEmpty(attribute(folder + "/serial"))) return serial;
  if (auto serial = vpdSerial(folder + "/device/vpd_pg80")) return serial;
  return udevSerial(sysroot, folder);
}

bool passesThroughUsbBus(const std::string& sysroot, const std::string& devicePath) {
  for (const std::string& part : componentsDeepestFirst(sysroot, devicePath)) {
    if (part.size() > 3 && part.compare(0, 3, "usb") == 0 &&
        std::all_of(part.begin() + 3, part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

// A folder missing altogether lists as empty: the machine has none of these.
Status listOrEmpty(const std::string& folder, std::vector<std::string>* names) {
  Status status = sortedEntries(folder, names);
  if (!status && status.kind() == ErrorKind::kNotFound) {
    names->clear();
    return Status::ok();
  }
  return status;
}

bool isSafeAttributeName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// ---- processor ----

std::string upToFirstZero(const std::string& text) { return text.substr(0, text.find('\0')); }

bool cpuidBrandString(std::string* brand) {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000004u) return false;
  char text[48];
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned regs[4] = {0, 0, 0, 0};
    __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
    std::memcpy(text + 16 * leaf, regs, sizeof regs);
  }
  *brand = upToFirstZero(std::string(text, sizeof text));
  return true;
#else
  (void)brand;
  return false;
#endif
}

// The first "model name" line of cpuinfo ("model name\t: <name>"); "" when there is none.
Status cpuInfoModelName(const std::string& sysroot, std::string* name) {
  std::string info;
  Status status = readWholeFile(sysroot + kCpuInfo, &info);
  if (!status) return status;
  const std::string key = kCpuInfoModelName;
  size_t start = 0;
  while (start < info.size()) {
    size_t end = info.find('\n', start);
    if (end == std::string::npos) end = info.size();
    std::string line = info.substr(start, end - start);
    size_t colon = line.find(':');
    if (line.compare(0, key.size(), key) == 0 && colon != std::string::npos &&
        line.find_first_not_of(" \t", key.size()) == colon) {
      size_t value = colon + 1;
      if (value < line.size() && line[value] == ' ') ++value;
      *name = line.substr(value);
      return Status::ok();
    }
    start = end + 1;
  }
  name->clear();
  return Status::ok();
}

}  // namespace

Status machineFactsAvailable(const std::string& sysroot) {
  std::vector<std::string> names;
  return defaultEnv().listDirectory(sysroot + kSysClass, &names);
}

Status readDmiField(const std::string& sysroot, const std::string& name, std::string* value) {
  value->clear();
  if (!isSafeAttributeName(name)) return posixError(EINVAL);
  return readAttribute(sysroot + kDmiFolder + name, value);
}

// On a relocated root (a fake machine) its cpuinfo wins over the real processor, so that
// the answer depends on the fake machine only.
Status processorBrandString(const std::string& sysroot, std::string* brand) {
  brand->clear();
  if (!sysroot.empty() && cpuInfoModelName(sysroot, brand)) return Status::ok();
  if (cpuidBrandString(brand)) return Status::ok();
  return cpuInfoModelName(sysroot, brand);
}

Status listPciNetDevices(const std::string& sysroot, std::vector<PciNetDevice>* devices) {
  devices->clear();
  std::vector<std::string> names;
  Status status = listOrEmpty(sysroot + kPciDevices, &names);
  if (!status) return status;
  for (const std::string& name : names) {
    auto slot = parsePciSlot(name);
    const std::string folder = pciFolder(sysroot, name);
    auto classCode = parseNumber(attribute(folder + "/class"), 16);
    if (!slot || !classCode || ((*classCode >> 16) & 0xFF) != kPciClassNetwork) continue;
    PciNetDevice device;
    device.slot = name;
    device.busNumber = static_cast<int32_t>(slot->bus);
    device.address = static_cast<int32_t>((slot->device << 16) | slot->function);
    device.hardwareId = pciHardwareId(folder);
    device.instanceId = pciInstanceId(device.hardwareId, name);
    device.description = device.hardwareId;
    device.disabled = pciDeviceDisabled(folder);
    devices->push_back(std::move(device));
  }
  return Status::ok();
}

Status listNetInterfaces(const std::string& sysroot, std::vector<NetInterface>* interfaces) {
  interfaces->clear();
  std::vector<std::string> names;
  Status status = listOrEmpty(sysroot + kNetClass, &names);
  if (!status) return status;
  std::multimap<unsigned long, NetInterface> byIndex;
  for (const std::string& name : names) {
    const std::string folder = sysroot + kNetClass + "/" + name;
    auto type = parseNumber(attribute(folder + "/type"), 10);
    if (!type || *type != kInterfaceTypeEthernet) continue;
    NetInterface row;
    row.name = name;
    row.hardware = isSymlink(folder + "/device");
    if (row.hardware) {
      row.pciSlot = owningPciSlot(sysroot, resolvedPath(folder + "/device"));
      if (!row.pciSlot.empty()) row.description = pciHardwareId(pciFolder(sysroot, row.pciSlot));
    }
    if (auto address = attribute(folder + "/address")) row.mac = parseMac(*address);
    auto flags = parseNumber(attribute(folder + "/flags"), 16);
    row.up = flags && (*flags & kInterfaceFlagUp) != 0;
    auto index = parseNumber(attribute(folder + "/ifindex"), 10);
    byIndex.emplace(index.value_or(ULONG_MAX), std::move(row));
  }
  for (auto& entry : byIndex) interfaces->push_back(std::move(entry.second));
  return Status::ok();
}

// The interface table again, each row named by the instance ID of the PCI device it belongs
// to (none: no ID), disabled as that device is.
Status listNetworkAdapters(const std::string& sysroot, std::vector<NetworkAdapter>* adapters) {
  adapters->clear();
  std::vector<NetInterface> rows;
  Status status = listNetInterfaces(sysroot, &rows);
  if (!status) return status;
  for (const NetInterface& row : rows) {
    NetworkAdapter adapter;
    adapter.description = row.description;
    if (!row.pciSlot.empty()) {
      const std::string folder = pciFolder(sysroot, row.pciSlot);
      adapter.pnpDeviceId = pciInstanceId(pciHardwareId(folder), row.pciSlot);
      if (pciDeviceDisabled(folder)) adapter.errorCode = kDeviceDisabledCode;
    }
    adapter.macAddress = macAddressText(row.mac);
    adapters->push_back(std::move(adapter));
  }
  return Status::ok();
}

Status listBlockDevices(const std::string& sysroot, std::vector<BlockDevice>* devices) {
  devices->clear();
  std::vector<std::string> names;
  Status status = listOrEmpty(sysroot + kBlockClass, &names);
  if (!status) return status;
  for (const std::string& name : names) {
    const std::string folder = sysroot + kBlockClass + "/" + name;
    if (!isSymlink(folder + "/device")) continue;  // loop, ram, zram, device-mapper
    if (attribute(folder + "/device/type") == std::optional<std::string>(kScsiTypeOptical)) {
      continue;
    }
    BlockDevice device;
    device.name = name;
    device.serial = driveSerial(sysroot, folder);
    device.usb = passesThroughUsbBus(sysroot, resolvedPath(folder + "/device"));
    devices->push_back(std::move(device));
  }
  return Status::ok();
}

}  // namespace platform::posix
