#pragma once
// The host's logging callback, held once for the whole library. Initialisation installs it;
// while none is installed every line is dropped. Every line the library sends goes through
// sendHostLog(): the text is formatted here and handed to the host as "%s", so that no caller
// text is ever read by the host as a format.
#include <cstdarg>

#include "brumeutils/strings.h"

namespace brume {

// Same shape as the host's logging callback: level, component, class name, two context
// strings (source file and function name), then a UTF-16 printf format and its arguments.
using HostLogFunction = void (*)(int level, const char16_t* component, const char16_t* className,
                                 const char16_t* sourceFile, const char16_t* functionName,
                                 const char16_t* format, ...);

// Written at initialisation, before requests are processed; read by every thread that logs.
void setHostLogFunction(HostLogFunction function);
HostLogFunction hostLogFunction();

// Formats |format| with the wide printf engine and sends the text with the two context
// strings empty. |className| may be null (sent as empty). Nothing when no function is set.
void sendHostLog(int level, const char16_t* component, const char16_t* className,
                 const char16_t* format, ...);
void sendHostLogV(int level, const char16_t* component, const char16_t* className,
                  const char16_t* format, va_list args);

}  // namespace brume
