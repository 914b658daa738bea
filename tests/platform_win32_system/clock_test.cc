// The wall clock, the monotonic clock and the local time.
#include "platform/win32/clock_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/win32/local_time_win32.h"

namespace platform::win32 {
namespace {

// 2021-06-25 20:54:58.123456 UTC.
constexpr int64_t kSomeMicros = 1624654498123456;

TEST(Win32ClockTest, FileTimesCountFromTheUnixEpoch) {
  EXPECT_EQ(unixMicrosOfFileTime(116444736000000000ull), 0);
  EXPECT_EQ(unixMicrosOfFileTime(116444736000000000ull + 10), 1);
  EXPECT_EQ(unixMicrosOfFileTime(116444736000000000ull + kSomeMicros * 10), kSomeMicros);
}

TEST(Win32ClockTest, TheWallClockIsTheCRunTimesTime) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t now = nowMicros() / 1000000;
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(now, before - 1);
  EXPECT_LE(now, after + 1);
}

TEST(Win32ClockTest, TheMonotonicClockNeverGoesBack) {
  int64_t last = monotonicMillis();
  EXPECT_GT(last, 0);
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = monotonicMillis();
    ASSERT_GE(now, last);
    last = now;
  }
}

// Local time is what Windows shows as the local time now.
TEST(Win32LocalTimeTest, LocalTimeIsTheSystemsLocalTime) {
  SYSTEMTIME system = {};
  ::GetLocalTime(&system);
  const LocalTime local = localTime(nowMicros());
  SYSTEMTIME ours = {};
  ours.wYear = static_cast<WORD>(local.year);
  ours.wMonth = static_cast<WORD>(local.month);
  ours.wDay = static_cast<WORD>(local.day);
  ours.wHour = static_cast<WORD>(local.hour);
  ours.wMinute = static_cast<WORD>(local.minute);
  ours.wSecond = static_cast<WORD>(local.second);
  FILETIME systemFile = {};
  FILETIME oursFile = {};
  ASSERT_TRUE(::SystemTimeToFileTime(&system, &systemFile));
  ASSERT_TRUE(::SystemTimeToFileTime(&ours, &oursFile));
  const auto steps = [](const FILETIME& t) {
    return static_cast<int64_t>(static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
  };
  EXPECT_LE(std::llabs(steps(systemFile) - steps(oursFile)), 2 * 10000000ll);
}

TEST(Win32LocalTimeTest, TheMillisecondsAreThoseOfTheTime) {
  EXPECT_EQ(localTime(kSomeMicros).millisecond, 123);
  EXPECT_EQ(localTime(kSomeMicros - 123456).millisecond, 0);
  EXPECT_EQ(localTime(kSomeMicros + 876543).millisecond, 999);
}

// The log builds its line from both: they must tell the same time.
TEST(Win32LocalTimeTest, TheFormattedTimeIsTheBrokenDownOne) {
  const LocalTime local = localTime(kSomeMicros);
  char expected[32];
  std::snprintf(expected, sizeof(expected), "%04d-%02d-%02d %02d:%02d:%02d", local.year,
                local.month, local.day, local.hour, local.minute, local.second);
  EXPECT_EQ(formatLocalTime(kSomeMicros, "%Y-%m-%d %H:%M:%S"), expected);
  char shortForm[32];
  std::snprintf(shortForm, sizeof(shortForm), "%02d/%02d/%02d %02d:%02d:%02d", local.month,
                local.day, local.year % 100, local.hour, local.minute, local.second);
  EXPECT_EQ(formatLocalTime(kSomeMicros, "%x %X"), shortForm);  // the C locale's
}

TEST(Win32LocalTimeTest, FormatsAreTextsOfAnyLength) {
  EXPECT_EQ(formatLocalTime(kSomeMicros, ""), "");
  EXPECT_EQ(formatLocalTime(kSomeMicros, nullptr), "");
  EXPECT_EQ(formatLocalTime(kSomeMicros, "Z\xc3\xbcrich %%"), "Z\xc3\xbcrich %");
  EXPECT_EQ(formatLocalTime(kSomeMicros, "\xff %Y"), "");  // no UTF-8
  std::string many;
  for (int i = 0; i < 300; ++i) many += "%Y";
  EXPECT_EQ(formatLocalTime(kSomeMicros, many.c_str()).size(), 1200u);
}

}  // namespace
}  // namespace platform::win32
