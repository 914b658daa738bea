#include "platform/win32/interface_table_win32.h"

// The IP helper's types need the sockets headers, and those come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include "platform/win32/error_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kLibrary[] = L"iphlpapi.dll";
constexpr char kGetTable[] = "GetIfTable2Ex";
constexpr char kFreeTable[] = "FreeMibTable";

using GetTableFunction = DWORD(WINAPI*)(MIB_IF_TABLE_LEVEL, PMIB_IF_TABLE2*);
using FreeTableFunction = void(WINAPI*)(PVOID);

// The library and its two functions; either may be missing. Frees the library.
class IpHelper {
 public:
  IpHelper() : module_(::LoadLibraryW(kLibrary)) {
    if (module_ == nullptr) return;
    getTable_ = reinterpret_cast<GetTableFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_, kGetTable)));
    freeTable_ = reinterpret_cast<FreeTableFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_, kFreeTable)));
  }
  ~IpHelper() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  IpHelper(const IpHelper&) = delete;
  IpHelper& operator=(const IpHelper&) = delete;

  bool isAvailable() const { return getTable_ != nullptr && freeTable_ != nullptr; }
  GetTableFunction getTable() const { return getTable_; }
  FreeTableFunction freeTable() const { return freeTable_; }

 private:
  HMODULE module_;
  GetTableFunction getTable_ = nullptr;
  FreeTableFunction freeTable_ = nullptr;
};

// A fixed-size text field up to its first zero.
std::string fieldText(const WCHAR* units, size_t size) {
  size_t length = 0;
  while (length < size && units[length] != L'\0') ++length;
  return toUtf8(units, length);
}

InterfaceRowAnswer answerOf(const MIB_IF_ROW2& row) {
  InterfaceRowAnswer answer;
  answer.type = row.Type;
  answer.hardwareInterface = row.InterfaceAndOperStatusFlags.HardwareInterface != 0;
  answer.adminStatus = static_cast<uint32_t>(row.AdminStatus);
  answer.alias = fieldText(row.Alias, IF_MAX_STRING_SIZE + 1);
  answer.description = fieldText(row.Description, IF_MAX_STRING_SIZE + 1);
  const ULONG length = row.PhysicalAddressLength < IF_MAX_PHYS_ADDRESS_LENGTH
                           ? row.PhysicalAddressLength
                           : IF_MAX_PHYS_ADDRESS_LENGTH;
  answer.physicalAddress.assign(row.PhysicalAddress, row.PhysicalAddress + length);
  return answer;
}

}  // namespace

Status interfaceTable(std::vector<InterfaceRowAnswer>* rows) {
  rows->clear();
  IpHelper helper;
  if (!helper.isAvailable()) return win32Error(ERROR_NOT_SUPPORTED);
  PMIB_IF_TABLE2 table = nullptr;
  const DWORD result = helper.getTable()(MibIfTableRaw, &table);
  if (result != NO_ERROR) return win32Error(result);
  for (ULONG i = 0; i < table->NumEntries; ++i) rows->push_back(answerOf(table->Table[i]));
  helper.freeTable()(table);
  return Status::ok();
}

}  // namespace platform::win32
