#pragma once
// The host's two callbacks as prefs-host supplies them to the extension.
#include "tavprefs/extension.h"

// Answers every request the extension sends with "", except "GetAppletRelation", which
// is answered with a relation naming no applet. Answers are static (no release function).
const tavprefs_char* TAVPREFS_CALL hostSendCallback(HostRequestRecord* record,
                                                    HostReleaseFunction* releaseOut);

// Prints "[LEVEL] component className: text" on stderr for levels >= setHostLogLevel().
void TAVPREFS_CALL hostLogCallback(int32_t level, const tavprefs_char* component,
                                   const tavprefs_char* className, const tavprefs_char* context1,
                                   const tavprefs_char* context2, const tavprefs_char* format, ...);
void setHostLogLevel(int level);
