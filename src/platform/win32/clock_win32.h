#pragma once
// The wall clock and the monotonic clock. Private to src/platform/win32/.
#include <cstdint>

namespace platform::win32 {

// Microseconds since the Unix epoch (GetSystemTimePreciseAsFileTime where the system has
// it, else GetSystemTimeAsFileTime).
int64_t nowMicros();
// Milliseconds since the system started (GetTickCount64).
int64_t monotonicMillis();

// A FILETIME's count of 100-nanosecond steps since 1601 as microseconds since 1970.
int64_t unixMicrosOfFileTime(uint64_t fileTime);

}  // namespace platform::win32
