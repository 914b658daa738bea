#include "log/log_level_names.h"

#include "brumeutils/log_levels.h"

namespace brume {

const char16_t* logLevelName(int level) {
  switch (level) {
    case kLogTrace:
      return u"TRACE";
    case kLogDebug:
      return u"DEBUG";
    case kLogInfo:
      return u"INFO";
    case kLogWarn:
      return u"WARN";
    case kLogError:
      return u"ERROR";
    case kLogFatal:
      return u"FATAL";
    case kLogNone:
      return u"NONE";
    default:
      return u"ALL";
  }
}

}  // namespace brume
