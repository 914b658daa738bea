#include "platform/win32/setup_devices_win32.h"

// <windows.h> first: the device-setup headers need its types.
#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

#include "platform/win32/error_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kPciEnumerator[] = L"PCI";
// The description's field holds 256 units with its final zero; a longer one is not taken.
constexpr DWORD kDescriptionUnits = 256;
constexpr DWORD kMostPropertyBytes = 64 * 1024;

// The device list, destroyed on every path.
class DeviceList {
 public:
  explicit DeviceList(HDEVINFO list) : list_(list) {}
  ~DeviceList() {
    if (valid()) ::SetupDiDestroyDeviceInfoList(list_);
  }
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;
  bool valid() const { return list_ != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return list_; }

 private:
  HDEVINFO list_;
};

// A property's bytes, or none when it cannot be read.
std::optional<std::vector<BYTE>> propertyBytes(HDEVINFO list, SP_DEVINFO_DATA* device,
                                               DWORD property, DWORD firstBytes) {
  std::vector<BYTE> bytes(firstBytes);
  DWORD needed = 0;
  if (::SetupDiGetDeviceRegistryPropertyW(list, device, property, nullptr, bytes.data(),
                                          static_cast<DWORD>(bytes.size()), &needed)) {
    bytes.resize(needed);
    return bytes;
  }
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed > kMostPropertyBytes) {
    return std::nullopt;
  }
  bytes.resize(needed);
  if (!::SetupDiGetDeviceRegistryPropertyW(list, device, property, nullptr, bytes.data(),
                                           static_cast<DWORD>(bytes.size()), &needed)) {
    return std::nullopt;
  }
  bytes.resize(needed);
  return bytes;
}

// The texts of a REG_SZ (one) or REG_MULTI_SZ (each) property.
std::vector<std::string> textsOf(const std::vector<BYTE>& bytes) {
  std::vector<std::string> texts;
  const wchar_t* units = reinterpret_cast<const wchar_t*>(bytes.data());
  const size_t count = bytes.size() / sizeof(wchar_t);
  size_t start = 0;
  for (size_t i = 0; i <= count; ++i) {
    if (i == count || units[i] == L'\0') {
      if (i == start) break;  // the empty text that ends a list
      texts.push_back(toUtf8(units + start, i - start));
      start = i + 1;
    }
  }
  return texts;
}

std::optional<std::string> textProperty(HDEVINFO list, SP_DEVINFO_DATA* device, DWORD property) {
  auto bytes = propertyBytes(list, device, property, 512);
  if (!bytes) return std::nullopt;
  std::vector<std::string> texts = textsOf(*bytes);
  return texts.empty() ? std::string() : texts.front();
}

// Read into the description's own field: a text that does not fit it is not taken.
std::optional<std::string> descriptionProperty(HDEVINFO list, SP_DEVINFO_DATA* device) {
  wchar_t units[kDescriptionUnits] = {};
  if (!::SetupDiGetDeviceRegistryPropertyW(list, device, SPDRP_DEVICEDESC, nullptr,
                                           reinterpret_cast<BYTE*>(units), sizeof units, nullptr)) {
    return std::nullopt;
  }
  units[kDescriptionUnits - 1] = L'\0';
  return toUtf8(std::wstring(units));
}

std::optional<uint32_t> numberProperty(HDEVINFO list, SP_DEVINFO_DATA* device, DWORD property) {
  DWORD value = 0;
  if (!::SetupDiGetDeviceRegistryPropertyW(list, device, property, nullptr,
                                           reinterpret_cast<BYTE*>(&value), sizeof value,
                                           nullptr)) {
    return std::nullopt;
  }
  return value;
}

std::string instanceIdOf(HDEVINFO list, SP_DEVINFO_DATA* device) {
  std::wstring id(MAX_DEVICE_ID_LEN + 1, L'\0');
  DWORD needed = 0;
  if (!::SetupDiGetDeviceInstanceIdW(list, device, &id[0], static_cast<DWORD>(id.size()),
                                     &needed)) {
    return std::string();
  }
  return toUtf8(std::wstring(id.c_str()));
}

std::optional<uint32_t> problemOf(DEVINST node) {
  ULONG status = 0;
  ULONG problem = 0;
  if (::CM_Get_DevNode_Status(&status, &problem, node, 0) != CR_SUCCESS) return std::nullopt;
  if ((status & DN_HAS_PROBLEM) == 0) return std::nullopt;
  return problem;
}

}  // namespace

Status presentPciDevices(std::vector<SetupDeviceAnswer>* devices) {
  devices->clear();
  DeviceList list(
      ::SetupDiGetClassDevsW(nullptr, kPciEnumerator, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
  if (!list.valid()) return lastWin32Error();
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    if (!::SetupDiEnumDeviceInfo(list.get(), index, &device)) {
      if (::GetLastError() == ERROR_NO_MORE_ITEMS) break;
      return lastWin32Error();
    }
    SetupDeviceAnswer answer;
    answer.className = textProperty(list.get(), &device, SPDRP_CLASS);
    answer.description = descriptionProperty(list.get(), &device);
    answer.busNumber = numberProperty(list.get(), &device, SPDRP_BUSNUMBER);
    answer.address = numberProperty(list.get(), &device, SPDRP_ADDRESS);
    if (auto ids = propertyBytes(list.get(), &device, SPDRP_HARDWAREID, 1024)) {
      answer.hardwareIds = textsOf(*ids);
    }
    answer.instanceId = instanceIdOf(list.get(), &device);
    answer.problem = problemOf(device.DevInst);
    devices->push_back(std::move(answer));
  }
  return Status::ok();
}

}  // namespace platform::win32
