#pragma once
// The host's callbacks as a processor keeps them (words 1 to 4 of HostInitRecord), and the
// one way the extension calls the host's logging function.
#include <cstdint>
#include <type_traits>

#include "brumeutils/strings.h"
#include "brumeutils/utility_log_sink.h"
#include "host/boundary_text.h"
#include "tavprefs/extension.h"

struct HostCallbacks {
  HostSendCallback sendCallback = nullptr;
  HostLogCallback logCallback = nullptr;
  uintptr_t word3 = 0;
  uintptr_t word4 = 0;
};

// Component of every line the extension logs to the host.
inline constexpr NativeChar kHostLogComponent[] = u"TavPrefsCoreExt";

// The host's logging function as the utility log sink. The two shapes differ only in the
// character type, which is the same 16-bit unit on every platform.
inline brume::UtilityLogFunction asUtilityLogFunction(HostLogCallback callback) {
  return reinterpret_cast<brume::UtilityLogFunction>(callback);
}

// Calls |callback| (when not null) with component "TavPrefsCoreExt". |format| must be a
// fixed text of the extension; caller-controlled text goes into |args| only. Every
// argument must be a pointer (strings as const NativeChar*) or an arithmetic value, the
// only kinds a C variadic function can take.
template <typename... Args>
void callHostLog(HostLogCallback callback, int level, const NativeChar* className,
                 const NativeChar* context1, const NativeChar* context2, const NativeChar* format,
                 Args... args) {
  static_assert(((std::is_pointer_v<Args> || std::is_arithmetic_v<Args>)&&...),
                "host log arguments must be pointers or numbers");
  if (callback == nullptr) return;
  callback(level, toBoundary(kHostLogComponent), toBoundary(className), toBoundary(context1),
           toBoundary(context2), toBoundary(format), args...);
}
