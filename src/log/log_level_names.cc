/*
 * Maps level numbers to names and back from a single table, the switch in logLevelName. The
 * reverse lookup runs each listed level through that switch, so a new level needs both a case and
 * a place in the list.
 */
#include "log/log_level_names.h"

#include <algorithm>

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

std::optional<int> logLevelNumber(std::string_view name) {
  for (int level : {kLogTrace, kLogDebug, kLogInfo, kLogWarn, kLogError, kLogFatal, kLogNone}) {
    const std::u16string_view known = logLevelName(level);
    // The sizes are compared first because std::equal reads as many characters of |name| as
    // |known| has. Case counts: "warn" gives nullopt.
    if (known.size() == name.size() &&
        std::equal(known.begin(), known.end(), name.begin(),
                   [](char16_t a, char b) { return a == static_cast<unsigned char>(b); })) {
      return level;
    }
  }
  return std::nullopt;
}

}  // namespace brume
