#pragma once
// What the three exports do; src/host/exports/ only forwards to these.
#include <cstdint>

#include "tavprefs/extension.h"

// 0 when either argument is null; otherwise the default processor's initialisation result.
int32_t extensionInitialize(const tavprefs_char* initXml, const HostInitRecord* record);
// The answer to |request|; "InvalidArguments" (static, *releaseOut untouched) for a null
// record, a null string among its nine strings, or a null |releaseOut|.
const tavprefs_char* extensionProcessMessage(const HostRequestRecord* request,
                                             HostReleaseFunction* releaseOut);
// 0 when |text| is null; otherwise the default processor's finalisation result.
int32_t extensionFinalize(const tavprefs_char* text);
