#include "platform/win32/clock_win32.h"

#include <windows.h>

#include "platform/win32/system_function_win32.h"

namespace platform::win32 {
namespace {

// 1601-01-01 to 1970-01-01 in FILETIME steps.
constexpr int64_t kUnixEpochFileTime = 116444736000000000;
constexpr int64_t kFileTimeStepsPerMicro = 10;

using SystemTimeFunction = VOID(WINAPI*)(FILETIME*);

// The precise clock came with Windows 8.
SystemTimeFunction systemTimeFunction() {
  static const SystemTimeFunction precise =
      systemFunction<SystemTimeFunction>(L"kernel32.dll", "GetSystemTimePreciseAsFileTime");
  return precise != nullptr ? precise : &::GetSystemTimeAsFileTime;
}

}  // namespace

int64_t nowMicros() {
  FILETIME now = {};
  systemTimeFunction()(&now);
  return unixMicrosOfFileTime(static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
}

int64_t monotonicMillis() { return static_cast<int64_t>(::GetTickCount64()); }

int64_t unixMicrosOfFileTime(uint64_t fileTime) {
  return (static_cast<int64_t>(fileTime) - kUnixEpochFileTime) / kFileTimeStepsPerMicro;
}

}  // namespace platform::win32
