#pragma once
// What Windows tells about itself: its version (RtlGetVersion, which no compatibility
// manifest bends), its bitness and the machine's architecture (IsWow64Process2, else
// IsWow64Process and GetNativeSystemInfo). Private to src/platform/win32/.
#include <cstdint>

#include "platform/env.h"

namespace platform::win32 {

OsFacts osFacts();

// The architecture code of OsFacts (0 x86, 1 x64, 2 ARM64, 0 for any other) of an
// IMAGE_FILE_MACHINE_* number, as IsWow64Process2 names the native machine.
int architectureOfMachine(uint16_t machine);
// 64 for a 64-bit IMAGE_FILE_MACHINE_* number (x64, ARM64, Itanium), else 32.
int bitnessOfMachine(uint16_t machine);
// The architecture code of a PROCESSOR_ARCHITECTURE_* number (GetNativeSystemInfo).
int architectureOfProcessor(uint16_t processorArchitecture);

}  // namespace platform::win32
