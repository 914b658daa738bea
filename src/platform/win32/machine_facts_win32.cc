#include "platform/win32/machine_facts_win32.h"

#include <windows.h>

#include <cpuid.h>

#include <cstring>

#include "platform/machine_fact_answers.h"
#include "platform/win32/error_win32.h"
#include "platform/win32/interface_table_win32.h"
#include "platform/win32/setup_devices_win32.h"
#include "platform/win32/wmi_win32.h"

namespace platform::win32 {
namespace {

constexpr unsigned kExtendedLeaves = 0x80000000u;
constexpr unsigned kFirstBrandLeaf = 0x80000002u;
constexpr unsigned kLastBrandLeaf = 0x80000004u;

// The 48-byte brand string of CPUID leaves 0x80000002-4, up to its first zero byte; false
// when the extended range does not reach them.
bool cpuidBrandString(std::string* brand) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(kExtendedLeaves, &eax, &ebx, &ecx, &edx) == 0 || eax < kLastBrandLeaf) {
    return false;
  }
  char text[48];
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned regs[4] = {0, 0, 0, 0};
    __get_cpuid(kFirstBrandLeaf + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
    std::memcpy(text + 16 * leaf, regs, sizeof regs);
  }
  const std::string whole(text, sizeof text);
  *brand = whole.substr(0, whole.find('\0'));
  return true;
}

// The rows of |className| with |properties|, on a connection of their own.
Status queryRows(const char* className, const std::vector<const char*>& properties,
                 std::vector<FactRow>* rows) {
  WmiConnection wmi;
  return wmi.query(className, properties, rows);
}

}  // namespace

Status machineFactsAvailable() {
  WmiConnection wmi;
  return wmi.status();
}

Status readDmiField(const std::string& name, std::string* value) {
  value->clear();
  const char* className = dmiFieldClass(name);
  if (className == nullptr) return win32Error(ERROR_FILE_NOT_FOUND);
  std::vector<FactRow> rows;
  Status status = queryRows(className, {kSerialNumberProperty}, &rows);
  if (!status) return status;
  *value = firstRowText(rows, kSerialNumberProperty);
  return Status::ok();
}

Status processorBrandString(std::string* brand) {
  brand->clear();
  if (cpuidBrandString(brand)) return Status::ok();
  std::vector<FactRow> rows;
  Status status = queryRows(kProcessorClass, {kNameProperty}, &rows);
  if (!status) return status;
  *brand = firstRowText(rows, kNameProperty);
  return Status::ok();
}

Status listPciNetDevices(std::vector<PciNetDevice>* devices) {
  devices->clear();
  std::vector<SetupDeviceAnswer> answers;
  Status status = presentPciDevices(&answers);
  if (!status) return status;
  for (const SetupDeviceAnswer& answer : answers) {
    if (auto device = pciNetDeviceFrom(answer)) devices->push_back(std::move(*device));
  }
  return Status::ok();
}

Status listNetInterfaces(std::vector<NetInterface>* interfaces) {
  interfaces->clear();
  std::vector<InterfaceRowAnswer> rows;
  Status status = interfaceTable(&rows);
  if (!status) return status;
  for (const InterfaceRowAnswer& row : rows) {
    if (auto entry = netInterfaceFrom(row)) interfaces->push_back(std::move(*entry));
  }
  return Status::ok();
}

Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters) {
  adapters->clear();
  std::vector<FactRow> rows;
  Status status = queryRows(
      kNetworkAdapterClass,
      {kDescriptionProperty, kPnpDeviceIdProperty, kMacAddressProperty, kErrorCodeProperty}, &rows);
  if (!status) return status;
  *adapters = networkAdaptersFrom(rows);
  return Status::ok();
}

Status listBlockDevices(std::vector<BlockDevice>* devices) {
  devices->clear();
  std::vector<FactRow> rows;
  Status status = queryRows(
      kDiskDriveClass, {kDeviceIdProperty, kSerialNumberProperty, kInterfaceTypeProperty}, &rows);
  if (!status) return status;
  *devices = blockDevicesFrom(rows);
  return Status::ok();
}

}  // namespace platform::win32
