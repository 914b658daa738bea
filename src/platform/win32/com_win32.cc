#include "platform/win32/com_win32.h"

// <windows.h> first: <objbase.h> needs its types.
#include <windows.h>

#include <objbase.h>

namespace platform::win32 {
namespace {

int& references() {
  thread_local int count = 0;
  return count;
}

}  // namespace

ComInitResult comInitialize() {
  const ComInitResult result = comInitResultOf(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (result == ComInitResult::kOk || result == ComInitResult::kAlreadyInitialised) {
    ++references();
  }
  return result;
}

void comUninitialize() {
  if (references() == 0) return;
  --references();
  ::CoUninitialize();
}

int comReferences() { return references(); }

ComInitResult comInitResultOf(long result) {
  switch (static_cast<HRESULT>(result)) {
    case S_OK:
      return ComInitResult::kOk;
    case S_FALSE:
      return ComInitResult::kAlreadyInitialised;
    case RPC_E_CHANGED_MODE:
      return ComInitResult::kChangedMode;
    default:
      return ComInitResult::kFailed;
  }
}

}  // namespace platform::win32
