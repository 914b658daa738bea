#pragma once
// The host's logging callback as the extension's own code reaches it: every line carries
// the component "TavPrefsCoreExt". The callback is the one held by host_log_function.h.
#include "brumeutils/host_log_function.h"
#include "brumeutils/log_levels.h"
#include "brumeutils/strings.h"

namespace prefs {

// Component of every line the extension (not its utility library) logs to the host.
inline constexpr char16_t kHostLogComponent[] = u"TavPrefsCoreExt";

// brume::sendHostLog() with component "TavPrefsCoreExt". |className| may be empty.
void hostLog(int level, const char16_t* className, const char16_t* format, ...);

}  // namespace prefs
