#include "capture_utility_log.h"

#include <cstdarg>

#include "brumeutils/wide_format.h"

std::vector<CapturedUtilityLog>& capturedUtilityLogs() {
  static std::vector<CapturedUtilityLog> logs;
  return logs;
}

void captureUtilityLog(int level, const char16_t* component, const char16_t* className,
                       const char16_t* sourceFile, const char16_t* functionName,
                       const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  capturedUtilityLogs().push_back({level, component, className, sourceFile, functionName, format,
                                   brume::formatWideV(format, args)});
  va_end(args);
}
