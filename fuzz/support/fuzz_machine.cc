#include "fuzz_machine.h"

#include <filesystem>

#include "fuzz_files.h"

namespace fuzzsupport {
namespace {

namespace fs = std::filesystem;

constexpr char kAdapter[] = "sys/devices/pci0000:00/0000:00:03.0";
constexpr char kDisk[] = "sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0";

struct MachineFile {
  std::string relative;
  std::string bytes;
};

struct MachineLink {
  std::string relative;
  std::string target;
};

bool link(const std::string& sysroot, const MachineLink& entry) {
  const fs::path at = sysroot + "/" + entry.relative;
  std::error_code error;
  fs::create_directories(at.parent_path(), error);
  fs::create_symlink(entry.target, at, error);
  return !error;
}

}  // namespace

bool writeFuzzMachine(const std::string& sysroot) {
  const std::string adapter = kAdapter;
  const std::string disk = kDisk;
  const MachineFile files[] = {
      {"sys/class/dmi/id/board_serial", "FUZZ-BOARD-1\n"},
      {"sys/class/dmi/id/product_serial", "FUZZ-SYSTEM-1\n"},
      {"proc/cpuinfo", "processor\t: 0\nmodel name\t: Fuzz CPU @ 1.00GHz\n\n"},
      {adapter + "/vendor", "0x8086\n"},
      {adapter + "/device", "0x100e\n"},
      {adapter + "/subsystem_vendor", "0x8086\n"},
      {adapter + "/subsystem_device", "0x001e\n"},
      {adapter + "/revision", "0x02\n"},
      {adapter + "/class", "0x020000\n"},
      {adapter + "/enable", "1\n"},
      {adapter + "/net/eth0/type", "1\n"},
      {adapter + "/net/eth0/address", "52:54:00:12:34:56\n"},
      {adapter + "/net/eth0/flags", "0x1003\n"},
      {adapter + "/net/eth0/ifindex", "2\n"},
      {disk + "/serial", "FUZZ-DISK-1\n"},
      {disk + "/block/sda/dev", "8:0\n"},
  };
  const MachineLink links[] = {
      {"sys/bus/pci/devices/0000:00:03.0", "../../../devices/pci0000:00/0000:00:03.0"},
      {adapter + "/net/eth0/device", "../.."},
      {"sys/class/net/eth0", "../../devices/pci0000:00/0000:00:03.0/net/eth0"},
      {disk + "/block/sda/device", "../.."},
      {"sys/block/sda", "../" + disk.substr(4) + "/block/sda"},
  };
  for (const MachineFile& file : files) {
    if (!writeFile(sysroot + "/" + file.relative, file.bytes)) return false;
  }
  for (const MachineLink& entry : links) {
    if (!link(sysroot, entry)) return false;
  }
  return true;
}

}  // namespace fuzzsupport
