#include "brumeutils/utility_log_sink.h"

#include <atomic>

#include "brumeutils/wide_format.h"

namespace brume {
namespace {

constexpr char16_t kComponent[] = u"BrumeUtils";
constexpr char16_t kEmpty[] = u"";
// The text is passed as an argument of this format, never as the format itself.
constexpr char16_t kTextFormat[] = u"%s";

std::atomic<UtilityLogFunction> g_function{nullptr};

}  // namespace

void setUtilityLogFunction(UtilityLogFunction function) {
  g_function.store(function, std::memory_order_release);
}

UtilityLogFunction utilityLogFunction() { return g_function.load(std::memory_order_acquire); }

void utilityLogV(int level, const char16_t* className, const char16_t* format, va_list args) {
  const UtilityLogFunction function = utilityLogFunction();
  if (function == nullptr) return;  // no host sink yet: dropped
  const NativeString text = formatWideV(format, args);
  function(level, kComponent, className ? className : kEmpty, kEmpty, kEmpty, kTextFormat,
           text.c_str());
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
