#include "prefs/failure_reason.h"

#include "log/logger.h"

namespace prefs {

const char16_t kReasonTag[] = u"Preferences";

namespace {

constexpr char16_t kAnswersFailure[] = u"%s answers Failure: %s";

}  // namespace

void logFailureReason(const char16_t* message, const char16_t* reason) {
  processLogger().debug(kReasonTag, kAnswersFailure, message, reason);
}

}  // namespace prefs
