#include "platform/machine_fact_answers.h"

namespace platform {
namespace {

constexpr char kBoardSerialField[] = "board_serial";
constexpr char kBiosSerialField[] = "product_serial";
constexpr char kUsbInterfaceType[] = "USB";
constexpr char kNetClassName[] = "Net";
constexpr uint32_t kProblemDisabled = 22;       // CM_PROB_DISABLED
constexpr uint32_t kInterfaceTypeEthernet = 6;  // IF_TYPE_ETHERNET_CSMACD
constexpr uint32_t kAdminStatusUp = 1;

const FactValue* find(const FactRow& row, const char* property) {
  auto found = row.find(property);
  return found == row.end() ? nullptr : &found->second;
}

std::optional<std::string> textOf(const FactRow& row, const char* property) {
  const FactValue* value = find(row, property);
  if (value == nullptr || value->kind != FactValue::Kind::kText) return std::nullopt;
  return value->text;
}

std::string textOrEmpty(const FactRow& row, const char* property) {
  return textOf(row, property).value_or(std::string());
}

}  // namespace

const char* dmiFieldClass(const std::string& name) {
  if (name == kBoardSerialField) return kBaseBoardClass;
  if (name == kBiosSerialField) return kBiosClass;
  return nullptr;
}

std::string firstRowText(const std::vector<FactRow>& rows, const char* property) {
  return rows.empty() ? std::string() : textOrEmpty(rows.front(), property);
}

std::vector<BlockDevice> blockDevicesFrom(const std::vector<FactRow>& rows) {
  std::vector<BlockDevice> devices;
  for (const FactRow& row : rows) {
    BlockDevice device;
    device.name = textOrEmpty(row, kDeviceIdProperty);
    device.serial = textOf(row, kSerialNumberProperty);
    device.usb =
        textOf(row, kInterfaceTypeProperty) == std::optional<std::string>(kUsbInterfaceType);
    devices.push_back(std::move(device));
  }
  return devices;
}

std::vector<NetworkAdapter> networkAdaptersFrom(const std::vector<FactRow>& rows) {
  std::vector<NetworkAdapter> adapters;
  for (const FactRow& row : rows) {
    NetworkAdapter adapter;
    adapter.description = textOrEmpty(row, kDescriptionProperty);
    adapter.pnpDeviceId = textOrEmpty(row, kPnpDeviceIdProperty);
    adapter.macAddress = textOrEmpty(row, kMacAddressProperty);
    const FactValue* code = find(row, kErrorCodeProperty);
    if (code != nullptr && code->kind == FactValue::Kind::kInteger) {
      adapter.errorCode = static_cast<uint32_t>(code->integer);
    }
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

std::optional<PciNetDevice> pciNetDeviceFrom(const SetupDeviceAnswer& answer) {
  if (answer.className != std::optional<std::string>(kNetClassName)) return std::nullopt;
  PciNetDevice device;
  device.busNumber = static_cast<int32_t>(answer.busNumber.value_or(0));
  device.address = static_cast<int32_t>(answer.address.value_or(0));
  if (!answer.hardwareIds.empty()) device.hardwareId = answer.hardwareIds.front();
  device.instanceId = answer.instanceId;
  device.description = answer.description.value_or(std::string());
  device.disabled = answer.problem == std::optional<uint32_t>(kProblemDisabled);
  return device;
}

std::optional<NetInterface> netInterfaceFrom(const InterfaceRowAnswer& row) {
  if (row.type != kInterfaceTypeEthernet) return std::nullopt;
  NetInterface entry;
  entry.name = row.alias;
  entry.description = row.description;
  entry.mac = row.physicalAddress;
  entry.up = row.adminStatus == kAdminStatusUp;
  entry.hardware = row.hardwareInterface;
  return entry;
}

}  // namespace platform
