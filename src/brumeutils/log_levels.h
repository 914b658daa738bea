#pragma once
// Log levels shared by the host callback, the utility log sink and the process logger.

namespace brume {

enum LogLevel : int {
  kLogTrace = 10,
  kLogDebug = 20,
  kLogInfo = 30,
  kLogWarn = 40,
  kLogError = 50,
  kLogFatal = 60,
  kLogNone = 70,
};

}  // namespace brume
