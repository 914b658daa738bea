#pragma once
// Local time of the C run time (its time zone: TZ, else the system's), broken down and
// formatted in the current locale. Private to src/platform/win32/.
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// The local time of |micros| since the epoch; all zero when the C run time cannot tell it
// (before 1970 or after 3000).
LocalTime localTime(int64_t micros);

// wcsftime of |format| (UTF-8) at |micros| in the current locale, as UTF-8; "" for an empty
// or invalid format, a time localTime cannot tell, or a text of more than 64 KiB units.
std::string formatLocalTime(int64_t micros, const char* format);

}  // namespace platform::win32
