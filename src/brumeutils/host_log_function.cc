#include "brumeutils/host_log_function.h"

#include <atomic>

#include "brumeutils/wide_format.h"

namespace brume {
namespace {

constexpr char16_t kEmpty[] = u"";
// The text is passed as an argument of this format, never as the format itself.
constexpr char16_t kTextFormat[] = u"%s";

std::atomic<HostLogFunction> g_function{nullptr};

}  // namespace

void setHostLogFunction(HostLogFunction function) {
  g_function.store(function, std::memory_order_release);
}

HostLogFunction hostLogFunction() { return g_function.load(std::memory_order_acquire); }

void sendHostLogV(int level, const char16_t* component, const char16_t* className,
                  const char16_t* format, va_list args) {
  const HostLogFunction function = hostLogFunction();
  if (function == nullptr) return;  // no host callback yet: dropped
  const NativeString text = formatWideV(format, args);
  function(level, component, className ? className : kEmpty, kEmpty, kEmpty, kTextFormat,
           text.c_str());
}

void sendHostLog(int level, const char16_t* component, const char16_t* className,
                 const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  sendHostLogV(level, component, className, format, args);
  va_end(args);
}

}  // namespace brume
