#pragma once
// The fixed machine below a sandbox's system root, laid out as the kernel lays it out:
// DMI serials, a processor name, one Ethernet adapter on PCI and one SATA disk with a
// serial. Every key of the vault derives from these facts and the fuzz user's name.
#include <string>

namespace fuzzsupport {

// Writes the machine under |sysroot|; false when the file system refuses.
bool writeFuzzMachine(const std::string& sysroot);

}  // namespace fuzzsupport
