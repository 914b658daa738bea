#include "platform/win32/hresult_win32.h"

#include <windows.h>

#include "platform/win32/error_win32.h"

namespace platform::win32 {

Status hresultError(long result) {
  const HRESULT hr = static_cast<HRESULT>(result);
  if (SUCCEEDED(hr)) return Status::ok();
  if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return win32Error(HRESULT_CODE(hr));
  const int code = static_cast<int>(hr);
  switch (hr) {
    case E_INVALIDARG:
    case E_POINTER:
      return Status::error(ErrorKind::kInvalidArgument, code);
    case E_NOTIMPL:
    case E_NOINTERFACE:
      return Status::error(ErrorKind::kUnsupported, code);
    default:
      return Status::error(ErrorKind::kIoError, code);
  }
}

}  // namespace platform::win32
