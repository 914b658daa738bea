#include "brumeutils/host_log_function.h"

#include <atomic>

#include "brumeutils/wide_format.h"

namespace brume {
namespace {

constexpr char16_t kEmpty[] = u"";
// The text is passed as an argument of this format, never as the format itself.
constexpr char16_t kTextFormat[] = u"%s";

std::atomic<HostLogFunction> g_function{nullptr};

constexpr size_t kKeptCapacity = 4096;

// One buffer per thread for the text of its lines, reused line after line. A callback that
// logs again on the same thread gets a buffer of its own, since the outer text is still in
// use; so does a line sent after the thread's objects are gone (while the process exits).
thread_local bool t_lineInUse = false;
struct LineBuffer {
  NativeString text;
  ~LineBuffer() { t_lineInUse = true; }
};
thread_local LineBuffer t_line;

}  // namespace

void setHostLogFunction(HostLogFunction function) {
  g_function.store(function, std::memory_order_release);
}

HostLogFunction hostLogFunction() { return g_function.load(std::memory_order_acquire); }

void sendHostLogV(int level, const char16_t* component, const char16_t* className,
                  const char16_t* format, va_list args) {
  const HostLogFunction function = hostLogFunction();
  if (function == nullptr) return;  // no host callback yet: dropped
  NativeString nested;
  const bool reuse = !t_lineInUse;
  NativeString& text = reuse ? t_line.text : nested;
  text.clear();
  appendFormatWideV(text, format, args);
  if (reuse) t_lineInUse = true;
  function(level, component, className ? className : kEmpty, kEmpty, kEmpty, kTextFormat,
           text.c_str());
  if (!reuse) return;
  t_lineInUse = false;
  // A rare long line does not keep its room for the thread's life.
  if (t_line.text.capacity() > kKeptCapacity) NativeString().swap(t_line.text);
}

void sendHostLog(int level, const char16_t* component, const char16_t* className,
                 const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  sendHostLogV(level, component, className, format, args);
  va_end(args);
}

}  // namespace brume
