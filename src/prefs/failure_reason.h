#pragma once
// Why a message answers "Failure": the answer itself says nothing, so every such answer
// leaves one DEBUG line in the extension's own log (the process logger, tag "Preferences"):
// "<message> answers Failure: <reason>". Only the message name and a fixed reason are
// written, never a value.
#include "brumeutils/strings.h"

namespace prefs {

extern const char16_t kReasonTag[];  // "Preferences"

void logFailureReason(const char16_t* message, const char16_t* reason);

}  // namespace prefs
