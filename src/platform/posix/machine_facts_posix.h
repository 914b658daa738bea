#pragma once
// The machine-fact readers of the POSIX backend, kept apart from the file services:
// DMI serials, the processor brand string, PCI network devices, the interface table, the
// adapter list and block devices, all read under the system root |sysroot| ("" for "/").
#include <string>
#include <vector>

#include "platform/env.h"

namespace platform::posix {

Status machineFactsAvailable(const std::string& sysroot);
Status readDmiField(const std::string& sysroot, const std::string& name, std::string* value);
Status processorBrandString(const std::string& sysroot, std::string* brand);
Status listPciNetDevices(const std::string& sysroot, std::vector<PciNetDevice>* devices);
Status listNetInterfaces(const std::string& sysroot, std::vector<NetInterface>* interfaces);
Status listNetworkAdapters(const std::string& sysroot, std::vector<NetworkAdapter>* adapters);
Status listBlockDevices(const std::string& sysroot, std::vector<BlockDevice>* devices);

}  // namespace platform::posix
