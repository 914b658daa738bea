// The error numbers that upper layers report without a failed call behind them, as Win32
// error codes.
#include <windows.h>

#include "platform/env.h"

namespace platform {

int errorCodeAccessDenied() { return ERROR_ACCESS_DENIED; }

int errorCodeNotFound() { return ERROR_FILE_NOT_FOUND; }

int errorCodeFileTooLarge() { return ERROR_FILE_TOO_LARGE; }

int errorCodeOutOfMemory() { return ERROR_NOT_ENOUGH_MEMORY; }

int errorCodeValueTooLarge() { return ERROR_ARITHMETIC_OVERFLOW; }

int errorCodeFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNone:
      return ERROR_SUCCESS;
    case ErrorKind::kNotFound:
      return ERROR_FILE_NOT_FOUND;
    case ErrorKind::kAccessDenied:
      return ERROR_ACCESS_DENIED;
    case ErrorKind::kAlreadyExists:
      return ERROR_ALREADY_EXISTS;
    case ErrorKind::kNotEmpty:
      return ERROR_DIR_NOT_EMPTY;
    case ErrorKind::kNotADirectory:
      return ERROR_DIRECTORY;
    case ErrorKind::kIsADirectory:
      return ERROR_ACCESS_DENIED;  // what CreateFileW answers for a folder
    case ErrorKind::kTimedOut:
      return WAIT_TIMEOUT;
    case ErrorKind::kNoSpace:
      return ERROR_DISK_FULL;
    case ErrorKind::kInvalidArgument:
      return ERROR_INVALID_PARAMETER;
    case ErrorKind::kIoError:
      return ERROR_GEN_FAILURE;
    case ErrorKind::kUnsupported:
      return ERROR_NOT_SUPPORTED;
  }
  return ERROR_GEN_FAILURE;
}

}  // namespace platform
