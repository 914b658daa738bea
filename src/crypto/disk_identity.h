#pragma once
// The disk drives' serial numbers, one of the identity inputs of the vault keys.
//
// diskSerialList is process-wide: filled only by getHardDiskSerialNumber (appending) and
// never cleared while the process runs. Not locked: every caller is the vault's key
// generation, which is serialised.
#include <vector>

#include "brumeutils/strings.h"

// The process-wide list; lives until the process ends.
std::vector<NativeString>& diskSerialList();

// Appends the serial numbers of the disk drives attached through USB (|usbOnly|) or not
// (!|usbOnly|) to diskSerialList, exactly as the drives report them (blanks kept); drives
// without a serial add nothing. True when this call appended at least one serial.
bool getHardDiskSerialNumber(bool usbOnly);

// For tests only: empties the list, as a new process would find it.
void clearDiskSerialListForTesting();
