#pragma once
// COM initialisation of the calling thread (CoInitializeEx, single-threaded apartment),
// with the references each thread holds counted, so that every CoUninitialize balances a
// CoInitializeEx that succeeded. Private to src/platform/win32/.
#include "platform/env.h"

namespace platform::win32 {

// CoInitializeEx(COINIT_APARTMENTTHREADED): kOk and kAlreadyInitialised take a reference.
ComInitResult comInitialize();
// Gives back one of the thread's references (CoUninitialize); nothing without one.
void comUninitialize();
// The calling thread's references.
int comReferences();

// S_OK, S_FALSE, RPC_E_CHANGED_MODE, any other.
ComInitResult comInitResultOf(long result);

}  // namespace platform::win32
