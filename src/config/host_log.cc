/*
 * Hands the variadic arguments to brume::sendHostLogV() as a va_list, which stays valid until
 * va_end().
 */
#include "config/host_log.h"

#include <cstdarg>

namespace prefs {

void hostLog(int level, const char16_t* className, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  brume::sendHostLogV(level, kHostLogComponent, className, format, args);
  va_end(args);
}

}  // namespace prefs
