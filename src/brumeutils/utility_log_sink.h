#pragma once
// The utility log sink: where the in-house utility library (StringUtils, FileUtils,
// OSUtils, XMLParser) reports. It is the host's logging callback (host_log_function.h),
// with component "BrumeUtils"; while none is installed the messages are dropped.
#include <cstdarg>

#include "brumeutils/host_log_function.h"
#include "brumeutils/strings.h"

namespace brume {

// A per-caller sink (the XML wrapper may carry one); when given it takes precedence.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void log(int level, const char16_t* sourceFile, const char16_t* className,
                   const char16_t* format, va_list args) = 0;
};

// sendHostLog() with component "BrumeUtils".
void utilityLog(int level, const char16_t* className, const char16_t* format, ...);
void utilityLogV(int level, const char16_t* className, const char16_t* format, va_list args);
// Sends to |sink| when not null, otherwise to the utility log function.
void utilityLogTo(LogSink* sink, int level, const char16_t* className, const char16_t* format, ...);

}  // namespace brume
