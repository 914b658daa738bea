#pragma once
// The host's callbacks as a processor keeps them (words 1 to 4 of HostInitRecord).
#include <cstdint>

#include "brumeutils/host_log_function.h"
#include "tavprefs/extension.h"

struct HostCallbacks {
  HostSendCallback sendCallback = nullptr;
  HostLogCallback logCallback = nullptr;
  uintptr_t word3 = 0;
  uintptr_t word4 = 0;
};

// The host's logging function in the shape the library holds it. The two shapes differ
// only in the character type, which is the same 16-bit unit on every platform.
inline brume::HostLogFunction asHostLogFunction(HostLogCallback callback) {
  return reinterpret_cast<brume::HostLogFunction>(callback);
}
