#include "brumeutils/utility_log_sink.h"

namespace brume {
namespace {

constexpr char16_t kComponent[] = u"BrumeUtils";
constexpr char16_t kEmpty[] = u"";

}  // namespace

void utilityLogV(int level, const char16_t* className, const char16_t* format, va_list args) {
  sendHostLogV(level, kComponent, className, format, args);
}

void utilityLog(int level, const char16_t* className, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  utilityLogV(level, className, format, args);
  va_end(args);
}

void utilityLogTo(LogSink* sink, int level, const char16_t* className, const char16_t* format,
                  ...) {
  va_list args;
  va_start(args, format);
  if (sink != nullptr) {
    sink->log(level, kEmpty, className ? className : kEmpty, format, args);
  } else {
    utilityLogV(level, className, format, args);
  }
  va_end(args);
}

}  // namespace brume
