#include "platform/win32/error_win32.h"

#include <windows.h>

namespace platform::win32 {
namespace {

ErrorKind kindOf(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return ErrorKind::kNone;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ErrorKind::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return ErrorKind::kAccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return ErrorKind::kAlreadyExists;
    case ERROR_DIR_NOT_EMPTY:
      return ErrorKind::kNotEmpty;
    case ERROR_DIRECTORY:
      return ErrorKind::kNotADirectory;
    case WAIT_TIMEOUT:
    case ERROR_TIMEOUT:
      return ErrorKind::kTimedOut;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ErrorKind::kNoSpace;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_NO_UNICODE_TRANSLATION:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return ErrorKind::kInvalidArgument;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_INVALID_FUNCTION:
      return ErrorKind::kUnsupported;
    default:
      return ErrorKind::kIoError;
  }
}

}  // namespace

Status win32Error(uint32_t code) {
  const ErrorKind kind = kindOf(code);
  return kind == ErrorKind::kNone ? Status::ok() : Status::error(kind, static_cast<int>(code));
}

Status lastWin32Error() { return win32Error(::GetLastError()); }

}  // namespace platform::win32
