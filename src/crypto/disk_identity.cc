#include "crypto/disk_identity.h"

#include "log/logger.h"
#include "platform/env.h"
#include "util/native_conversions.h"

namespace {

constexpr const char* kLogTag = "KSM";
// The machine facts cannot be read at all (the management service is unreachable).
constexpr const char* kNoConnection =
    "Could not connect while getting hdd serial number. Error code = 0x%x";
// The disk drives cannot be listed.
constexpr const char* kQueryFailed = "Query for operating system name failed. Error code = 0x%x";
// A serial that cannot be taken as text.
constexpr const char* kSerialUnreadable = " Failed in getting serial Error is :%d";

}  // namespace

std::vector<NativeString>& diskSerialList() {
  static std::vector<NativeString>* list = new std::vector<NativeString>();  // never destroyed
  return *list;
}

bool getHardDiskSerialNumber(bool usbOnly) {
  platform::Env& env = platform::env();
  Logger& log = processLogger();
  platform::Status status = env.machineFactsAvailable();
  if (!status) {
    log.warn(kLogTag, kNoConnection, static_cast<unsigned>(status.code()));
    return false;
  }
  std::vector<platform::BlockDevice> drives;
  status = env.listBlockDevices(&drives);
  if (!status) {
    log.warn(kLogTag, kQueryFailed, static_cast<unsigned>(status.code()));
    return false;
  }
  bool appended = false;
  for (const platform::BlockDevice& drive : drives) {
    if (drive.usb != usbOnly || !drive.serial) continue;
    NativeString serial;
    if (!utilConvertStringToNative(*drive.serial, serial)) {
      log.warn(kLogTag, kSerialUnreadable, 0);
      continue;
    }
    diskSerialList().push_back(serial);
    appended = true;
  }
  return appended;
}

void clearDiskSerialListForTesting() { diskSerialList().clear(); }
