#pragma once
// The disk drives' serial numbers, one of the identity inputs of the vault keys.
//
// The disk-serial list is process-wide: filled only by the two functions below
// (appending) and never cleared while the process runs. It has its own lock, since the
// key set and generateKey3List may fill and read it from several threads (the USB query
// runs outside any key lock); it is only ever handed out as a copy.
#include <vector>

#include "brumeutils/strings.h"

// A copy of the list, taken under its lock.
std::vector<NativeString> diskSerials();

// Appends the serial numbers of the disk drives attached through USB (|usbOnly|) or not
// (!|usbOnly|) to the list, exactly as the drives report them (blanks kept); drives
// without a serial add nothing. True when this call appended at least one serial.
bool getHardDiskSerialNumber(bool usbOnly);

// As one step under the list's lock: when the list is empty, runs the query of
// getHardDiskSerialNumber(|usbOnly|) and appends what it finds; a list already filled
// (by either kind) is left as it is and not queried. True when the list is not empty
// afterwards. Callers that fill the list "on first need" use this, so that first callers
// at once query once.
bool fillDiskSerialListIfEmpty(bool usbOnly);

// For tests only: empties the list, as a new process would find it.
void clearDiskSerialListForTesting();
