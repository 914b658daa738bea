#pragma once
// The machine facts of a Windows machine, as the Env calls give them: the management
// service (WMI on ROOT\CIMV2) for the board, the BIOS, the disks, the network adapters and
// the processor's name where CPUID has none; the device-setup service for the PCI network
// devices; the IP helper for the interface table; CPUID for the processor's brand string.
// Each call connects on the calling thread and gives COM back before it returns. Private
// to src/platform/win32/.
#include <string>
#include <vector>

#include "platform/env.h"

namespace platform::win32 {

Status machineFactsAvailable();
Status readDmiField(const std::string& name, std::string* value);
Status processorBrandString(std::string* brand);
Status listPciNetDevices(std::vector<PciNetDevice>* devices);
Status listNetInterfaces(std::vector<NetInterface>* interfaces);
Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters);
Status listBlockDevices(std::vector<BlockDevice>* devices);

}  // namespace platform::win32
