#pragma once
// The present devices under the enumerator "PCI", of every class, as the device-setup
// service (SetupAPI) and the configuration manager describe them. Private to
// src/platform/win32/.
#include <vector>

#include "platform/env.h"
#include "platform/machine_fact_answers.h"

namespace platform::win32 {

// Every device in enumeration order; a property that cannot be read stays empty.
Status presentPciDevices(std::vector<SetupDeviceAnswer>* devices);

}  // namespace platform::win32
