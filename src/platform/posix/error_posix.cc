#include "platform/posix/error_posix.h"

#include <cerrno>

namespace platform::posix {

Status posixError(int errorNumber) {
  ErrorKind kind = ErrorKind::kIoError;
  switch (errorNumber) {
    case 0:
      return Status::ok();
    case ENOENT:
      kind = ErrorKind::kNotFound;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      kind = ErrorKind::kAccessDenied;
      break;
    case EEXIST:
      kind = ErrorKind::kAlreadyExists;
      break;
    case ENOTEMPTY:
      kind = ErrorKind::kNotEmpty;
      break;
    case ENOTDIR:
      kind = ErrorKind::kNotADirectory;
      break;
    case EISDIR:
      kind = ErrorKind::kIsADirectory;
      break;
    case ETIMEDOUT:
    case EWOULDBLOCK:
      kind = ErrorKind::kTimedOut;
      break;
    case ENOSPC:
    case EDQUOT:
      kind = ErrorKind::kNoSpace;
      break;
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
    case EXDEV:
    case EBADF:
      kind = ErrorKind::kInvalidArgument;
      break;
    case ENOSYS:
    case ENOTSUP:
      kind = ErrorKind::kUnsupported;
      break;
    default:
      break;
  }
  return Status::error(kind, errorNumber);
}

int errorNumberFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNone:
      return 0;
    case ErrorKind::kNotFound:
      return ENOENT;
    case ErrorKind::kAccessDenied:
      return EACCES;
    case ErrorKind::kAlreadyExists:
      return EEXIST;
    case ErrorKind::kNotEmpty:
      return ENOTEMPTY;
    case ErrorKind::kNotADirectory:
      return ENOTDIR;
    case ErrorKind::kIsADirectory:
      return EISDIR;
    case ErrorKind::kTimedOut:
      return ETIMEDOUT;
    case ErrorKind::kNoSpace:
      return ENOSPC;
    case ErrorKind::kInvalidArgument:
      return EINVAL;
    case ErrorKind::kIoError:
      return EIO;
    case ErrorKind::kUnsupported:
      return ENOTSUP;
  }
  return EIO;
}

}  // namespace platform::posix
