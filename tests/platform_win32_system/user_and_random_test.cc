// The user's name and the system's random bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/random_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/user_win32.h"

namespace platform::win32 {
namespace {

// The logon name that Windows also gives the processes of the user as USERNAME.
TEST(Win32UserTest, TheUserNameIsTheLogonName) {
  std::string name;
  const Status status = userName(&name);
  ASSERT_TRUE(status) << status.code();
  ASSERT_FALSE(name.empty());
  wchar_t variable[256] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"USERNAME", variable, 256);
  if (length > 0 && length < 256) {
    EXPECT_EQ(name, toUtf8(variable, length));
  }
}

TEST(Win32RandomTest, EveryByteIsFilled) {
  // Bytes that stay as they were would show as long runs of the marker.
  std::vector<unsigned char> first(1 << 20, 0xA5);
  randomBytes(first.data(), first.size());
  const size_t markers = static_cast<size_t>(std::count(first.begin(), first.end(), 0xA5));
  EXPECT_LT(markers, first.size() / 128);
  std::vector<unsigned char> second(first.size(), 0xA5);
  randomBytes(second.data(), second.size());
  EXPECT_NE(first, second);
  randomBytes(nullptr, 0);  // nothing to fill
}

}  // namespace
}  // namespace platform::win32
