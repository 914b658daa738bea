#pragma once
// The utility log sink: where the in-house utility library (StringUtils, FileUtils,
// OSUtils, XMLParser) reports. It is the host's logging callback, installed at
// initialisation; while none is installed the messages are dropped.
#include <cstdarg>

#include "brumeutils/strings.h"

namespace brume {

// Same shape as the host's logging callback: level, component, class name, source file,
// function name, then a UTF-16 printf format and its arguments.
using UtilityLogFunction = void (*)(int level, const char16_t* component, const char16_t* className,
                                    const char16_t* sourceFile, const char16_t* functionName,
                                    const char16_t* format, ...);

// A per-caller sink (the XML wrapper may carry one); when given it takes precedence.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void log(int level, const char16_t* sourceFile, const char16_t* className,
                   const char16_t* format, va_list args) = 0;
};

// Written once at initialisation, before requests are processed; read afterwards.
void setUtilityLogFunction(UtilityLogFunction function);
UtilityLogFunction utilityLogFunction();

// Formats with the wide printf engine and passes the text to the sink as "%s", so that a
// host callback never re-reads caller data as a format. Component is "BrumeUtils".
void utilityLog(int level, const char16_t* className, const char16_t* format, ...);
void utilityLogV(int level, const char16_t* className, const char16_t* format, va_list args);
// Sends to |sink| when not null, otherwise to the utility log function.
void utilityLogTo(LogSink* sink, int level, const char16_t* className, const char16_t* format, ...);

}  // namespace brume
