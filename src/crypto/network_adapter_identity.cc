// The adapter is chosen among the PCI network devices (the device-setup service's "Net"
// class under "PCI"); its MAC address comes from the interface table, matched by
// description, or, when descriptions do not tell the adapters apart or the table has no
// match, from the management service's adapter list keyed by device instance ID. On Linux
// both lists are the interface table: an interface's description and instance ID are
// those of the PCI device it belongs to.
#include "crypto/network_adapter_identity.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kNoDevice = "none";
constexpr const char* kNoMac = "empty";
constexpr const char* kDisabledNoMac = "disabled";
constexpr const char* kPciIdPrefix = "PCI\\";
constexpr size_t kMaxMacDigits = 20;         // the adapter record's MAC field holds 20 digits
constexpr size_t kMacAddressScanned = 20;    // characters of the "MACAddress" text scanned
constexpr uint32_t kDisabledErrorCode = 22;  // "ConfigManagerErrorCode" of a disabled device

using platform::NetInterface;
using platform::NetworkAdapter;
using platform::PciNetDevice;

// Smallest bus number, then smallest address; the first enumerated among full ties.
const PciNetDevice& chooseDevice(const std::vector<PciNetDevice>& devices) {
  const PciNetDevice* chosen = &devices.front();
  for (const PciNetDevice& device : devices) {
    if (device.busNumber < chosen->busNumber ||
        (device.busNumber == chosen->busNumber && device.address < chosen->address)) {
      chosen = &device;
    }
  }
  return *chosen;
}

// The hardware ID after its first backslash (the whole ID when it has none).
String idTextOf(const PciNetDevice& device) {
  const size_t backslash = device.hardwareId.find('\\');
  return backslash == String::npos ? device.hardwareId : device.hardwareId.substr(backslash + 1);
}

bool descriptionIsShared(const std::vector<PciNetDevice>& devices, const PciNetDevice& chosen) {
  for (const PciNetDevice& device : devices) {
    if (&device != &chosen && device.description == chosen.description) return true;
  }
  return false;
}

// The interface table's form: "%02x" per byte, cut to the record's 20 digits.
String tableMacText(const std::vector<uint8_t>& mac) {
  String text;
  for (uint8_t byte : mac) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text.substr(0, kMaxMacDigits);
}

// The adapter list's form: the hex digits among the first 20 characters of its
// "MACAddress" text ("AA:BB:CC:DD:EE:FF"), lower-cased.
String adapterListMacText(const String& address) {
  String text;
  for (char c : address.substr(0, kMacAddressScanned)) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return text;
}

// The interface table: the first hardware Ethernet row whose description is the chosen
// adapter's. An interface without a PCI device has no description and matches nothing.
bool macFromInterfaceTable(const std::vector<NetInterface>& rows, const PciNetDevice& chosen,
                           String* macText) {
  for (const NetInterface& row : rows) {
    if (!row.hardware || row.description.empty() || row.description != chosen.description) {
      continue;
    }
    const String text = tableMacText(row.mac);
    if (!text.empty()) *macText = text;
    return true;
  }
  return false;
}

// The adapter list: rows of PCI adapters, the first whose device instance ID is the chosen
// one's. A disabled adapter gives no MAC.
void macFromAdapterList(const std::vector<NetworkAdapter>& rows, const PciNetDevice& chosen,
                        String* macText) {
  for (const NetworkAdapter& row : rows) {
    if (row.pnpDeviceId.compare(0, 4, kPciIdPrefix) != 0) continue;
    if (row.pnpDeviceId != chosen.instanceId) continue;
    const String text =
        row.errorCode == kDisabledErrorCode ? String() : adapterListMacText(row.macAddress);
    if (!text.empty()) *macText = text;
    return;
  }
}

}  // namespace

AdapterIdentity readAdapterIdentity(platform::Env& env) {
  // 1-2. The candidates; none gives "none" and "none".
  std::vector<PciNetDevice> devices;
  env.listPciNetDevices(&devices);
  if (devices.empty()) return {kNoDevice, kNoDevice};
  // 3. The chosen adapter.
  const PciNetDevice& chosen = chooseDevice(devices);
  AdapterIdentity identity{chosen.disabled ? kDisabledNoMac : kNoMac, idTextOf(chosen)};
  // The MAC address: by description while that tells the adapters apart, else by
  // instance ID.
  std::vector<NetInterface> rows;
  if (!descriptionIsShared(devices, chosen) && env.listNetInterfaces(&rows).isOk() &&
      macFromInterfaceTable(rows, chosen, &identity.macText)) {
    return identity;
  }
  std::vector<NetworkAdapter> adapters;
  if (env.listNetworkAdapters(&adapters).isOk()) {
    macFromAdapterList(adapters, chosen, &identity.macText);
  }
  return identity;
}
