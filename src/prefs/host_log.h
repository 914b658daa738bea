#pragma once
// The host's logging callback as the preferences service reaches it. The message
// processor installs the callback at initialisation; while none is installed the lines are
// dropped. Every line carries the component "TavPrefsCoreExt".
#include "brumeutils/log_levels.h"
#include "brumeutils/strings.h"
#include "brumeutils/utility_log_sink.h"

namespace prefs {

// Same shape as the host's callback: level, component, class name, two context strings,
// then a UTF-16 printf format and its arguments.
using HostLogFunction = brume::UtilityLogFunction;

// Written by initialisation before requests are processed; may be null.
void setHostLogFunction(HostLogFunction function);
HostLogFunction hostLogFunction();

// Formats |format| with the wide printf engine and hands the text to the host as "%s", so
// that no caller data is ever read by the host as a format. |className| may be empty.
void hostLog(int level, const char16_t* className, const char16_t* format, ...);

}  // namespace prefs
