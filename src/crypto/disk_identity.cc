#include "crypto/disk_identity.h"

#include <mutex>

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

// Never destroyed: the vault may still derive keys while the process exits.
struct DiskSerialList {
  std::mutex mu;
  std::vector<NativeString> serials;  // GUARDED_BY(mu)
};

DiskSerialList& diskSerialList() {
  static DiskSerialList* list = new DiskSerialList();
  return *list;
}

// Appends the serials of the selected drives to |serials|, in enumeration order; true when
// it appended at least one. Touches no shared state, so it runs with or without the lock.
bool appendDriveSerials(bool usbOnly, std::vector<NativeString>& serials) {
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
    serials.push_back(serial);
    appended = true;
  }
  return appended;
}

}  // namespace

std::vector<NativeString> diskSerials() {
  DiskSerialList& list = diskSerialList();
  std::lock_guard<std::mutex> lock(list.mu);
  return list.serials;
}

bool getHardDiskSerialNumber(bool usbOnly) {
  // The query runs outside the lock; only the append needs it.
  std::vector<NativeString> found;
  if (!appendDriveSerials(usbOnly, found)) return false;
  DiskSerialList& list = diskSerialList();
  std::lock_guard<std::mutex> lock(list.mu);
  list.serials.insert(list.serials.end(), found.begin(), found.end());
  return true;
}

bool fillDiskSerialListIfEmpty(bool usbOnly) {
  DiskSerialList& list = diskSerialList();
  // Held across the query, so that first callers at once query once and add no duplicates.
  std::lock_guard<std::mutex> lock(list.mu);
  if (list.serials.empty()) appendDriveSerials(usbOnly, list.serials);
  return !list.serials.empty();
}

void clearDiskSerialListForTesting() {
  DiskSerialList& list = diskSerialList();
  std::lock_guard<std::mutex> lock(list.mu);
  list.serials.clear();
}
