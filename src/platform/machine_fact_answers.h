#pragma once
// What the Windows services answer about the machine, as the Win32 backend takes their
// answers apart, and the Env facts made of them: rows of the management service (WMI),
// devices of the device-setup service (SetupAPI with the configuration manager) and rows
// of the IP helper's interface table. The calls themselves are in src/platform/win32/;
// the reading of their answers is here, free of any system call, so that recorded answers
// pin it on every system.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"

namespace platform {

// One property of a management-service row.
struct FactValue {
  enum class Kind { kNull, kText, kInteger, kOther };
  Kind kind = Kind::kNull;
  std::string text;     // kText, as UTF-8
  int64_t integer = 0;  // kInteger: a 32-bit integer (or a smaller one)

  static FactValue null() { return FactValue(); }
  static FactValue ofText(std::string text) {
    FactValue value;
    value.kind = Kind::kText;
    value.text = std::move(text);
    return value;
  }
  static FactValue ofInteger(int64_t integer) {
    FactValue value;
    value.kind = Kind::kInteger;
    value.integer = integer;
    return value;
  }
  static FactValue other() {
    FactValue value;
    value.kind = Kind::kOther;
    return value;
  }
};

// A row: property name -> value; a property that cannot be read is absent.
using FactRow = std::map<std::string, FactValue>;

// The management classes and the properties read of them.
inline constexpr char kBaseBoardClass[] = "Win32_BaseBoard";
inline constexpr char kBiosClass[] = "Win32_BIOS";
inline constexpr char kProcessorClass[] = "Win32_Processor";
inline constexpr char kDiskDriveClass[] = "Win32_DiskDrive";
inline constexpr char kNetworkAdapterClass[] = "Win32_NetworkAdapter";
inline constexpr char kSerialNumberProperty[] = "SerialNumber";
inline constexpr char kNameProperty[] = "Name";
inline constexpr char kDeviceIdProperty[] = "DeviceID";
inline constexpr char kInterfaceTypeProperty[] = "InterfaceType";
inline constexpr char kDescriptionProperty[] = "Description";
inline constexpr char kPnpDeviceIdProperty[] = "PNPDeviceID";
inline constexpr char kMacAddressProperty[] = "MACAddress";
inline constexpr char kErrorCodeProperty[] = "ConfigManagerErrorCode";

// The class whose first row's SerialNumber is the DMI field |name| ("board_serial":
// Win32_BaseBoard, "product_serial": Win32_BIOS); null for any other name.
const char* dmiFieldClass(const std::string& name);

// The text of |property| in the first of |rows|; "" when there is no row, or the value is
// null or no text.
std::string firstRowText(const std::vector<FactRow>& rows, const char* property);

// Win32_DiskDrive rows: DeviceID, SerialNumber (taken when it is text), InterfaceType "USB".
std::vector<BlockDevice> blockDevicesFrom(const std::vector<FactRow>& rows);

// Win32_NetworkAdapter rows: Description, PNPDeviceID, MACAddress, ConfigManagerErrorCode.
std::vector<NetworkAdapter> networkAdaptersFrom(const std::vector<FactRow>& rows);

// One present device under the enumerator "PCI", as the device-setup service describes it.
struct SetupDeviceAnswer {
  std::optional<std::string> className;    // SPDRP_CLASS
  std::optional<std::string> description;  // SPDRP_DEVICEDESC, when it fit its 256 units
  std::optional<uint32_t> busNumber;       // SPDRP_BUSNUMBER
  std::optional<uint32_t> address;         // SPDRP_ADDRESS
  std::vector<std::string> hardwareIds;    // SPDRP_HARDWAREID, in order
  std::string instanceId;                  // SetupDiGetDeviceInstanceId
  std::optional<uint32_t> problem;         // CM_Get_DevNode_Status: the problem, if any
};

// The device as a network candidate; none unless its class is exactly "Net". Unreadable
// properties leave their fields empty (0 for numbers).
std::optional<PciNetDevice> pciNetDeviceFrom(const SetupDeviceAnswer& answer);

// One row of the IP helper's interface table (MIB_IF_ROW2).
struct InterfaceRowAnswer {
  uint32_t type = 0;               // IF_TYPE_ETHERNET_CSMACD = 6
  bool hardwareInterface = false;  // InterfaceAndOperStatusFlags.HardwareInterface
  uint32_t adminStatus = 0;        // 1 = up
  std::string alias;
  std::string description;
  std::vector<uint8_t> physicalAddress;
};

// The row as an Env interface; none unless it is Ethernet (type 6).
std::optional<NetInterface> netInterfaceFrom(const InterfaceRowAnswer& row);

}  // namespace platform
