#include "platform/win32/user_win32.h"

#include <windows.h>

#include "platform/win32/error_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// UNLEN and its final zero: every logon name fits; the loop is for the call's own answer.
constexpr DWORD kFirstNameUnits = 257;
constexpr DWORD kMostNameUnits = 32768;

}  // namespace

Status userName(std::string* name) {
  DWORD units = kFirstNameUnits;
  while (units <= kMostNameUnits) {
    std::wstring buffer(units, L'\0');
    DWORD length = units;
    if (::GetUserNameW(&buffer[0], &length)) {
      // |length| counts the final zero.
      buffer.resize(length > 0 ? length - 1 : 0);
      *name = toUtf8(buffer);
      return Status::ok();
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || length <= units) return lastWin32Error();
    units = length;
  }
  return win32Error(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace platform::win32
