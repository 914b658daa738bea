// Placeholder bodies until the machine-fact readers are written: every fact is reported
// as unsupported.
#include "platform/posix/machine_facts_posix.h"

namespace platform::posix {

Status machineFactsAvailable(const std::string&) {
  return Status::error(ErrorKind::kUnsupported, 0);
}
Status readDmiField(const std::string&, const std::string&, std::string*) {
  return Status::error(ErrorKind::kUnsupported, 0);
}
Status processorBrandString(const std::string&, std::string*) {
  return Status::error(ErrorKind::kUnsupported, 0);
}
Status listPciNetDevices(const std::string&, std::vector<PciNetDevice>*) {
  return Status::error(ErrorKind::kUnsupported, 0);
}
Status listNetInterfaces(const std::string&, std::vector<NetInterface>*) {
  return Status::error(ErrorKind::kUnsupported, 0);
}
Status listBlockDevices(const std::string&, std::vector<BlockDevice>*) {
  return Status::error(ErrorKind::kUnsupported, 0);
}

}  // namespace platform::posix
