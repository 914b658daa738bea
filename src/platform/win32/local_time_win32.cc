#include "platform/win32/local_time_win32.h"

#include <ctime>
#include <cwchar>

#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerMilli = 1000;
constexpr size_t kFirstFormatUnits = 256;
constexpr size_t kMostFormatUnits = 64 * 1024;

// Whole seconds rounded down, so that a time before a second is still in that second.
int64_t secondsOf(int64_t micros) {
  int64_t seconds = micros / kMicrosPerSecond;
  if (micros % kMicrosPerSecond < 0) --seconds;
  return seconds;
}

// The C run time's local time of |micros| (localtime_s is _localtime64_s: time_t has 64
// bits in every build).
bool localParts(int64_t micros, struct tm* parts) {
  const time_t when = static_cast<time_t>(secondsOf(micros));
  return localtime_s(parts, &when) == 0;
}

}  // namespace

LocalTime localTime(int64_t micros) {
  struct tm parts = {};
  LocalTime result;
  if (!localParts(micros, &parts)) return result;
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  result.millisecond =
      static_cast<int>((micros - secondsOf(micros) * kMicrosPerSecond) / kMicrosPerMilli);
  return result;
}

// Wide, so that the names of months and days come in any language, not in the ANSI code
// page. 0 from wcsftime means "did not fit" (or nothing to write), and some run times
// answer a cut text as filling the buffer: both make the buffer grow, so a text is taken
// only when it left room to spare.
std::string formatLocalTime(int64_t micros, const char* format) {
  std::wstring wideFormat;
  struct tm parts = {};
  if (format == nullptr || *format == '\0' || !toWide(format, &wideFormat) ||
      !localParts(micros, &parts)) {
    return "";
  }
  for (size_t capacity = kFirstFormatUnits; capacity <= kMostFormatUnits; capacity *= 4) {
    std::wstring buffer(capacity, L'\0');
    const size_t length = std::wcsftime(&buffer[0], buffer.size(), wideFormat.c_str(), &parts);
    if (length > 0 && length + 1 < capacity) return toUtf8(buffer.data(), length);
  }
  return "";
}

}  // namespace platform::win32
