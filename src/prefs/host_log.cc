#include "prefs/host_log.h"

#include <atomic>
#include <cstdarg>

#include "brumeutils/wide_format.h"

namespace prefs {
namespace {

constexpr char16_t kComponent[] = u"TavPrefsCoreExt";

std::atomic<HostLogFunction> g_hostLog{nullptr};

}  // namespace

void setHostLogFunction(HostLogFunction function) { g_hostLog.store(function); }

HostLogFunction hostLogFunction() { return g_hostLog.load(); }

void hostLog(int level, const char16_t* className, const char16_t* format, ...) {
  HostLogFunction function = g_hostLog.load();
  if (function == nullptr) return;
  va_list args;
  va_start(args, format);
  NativeString text = brume::formatWideV(format, args);
  va_end(args);
  function(level, kComponent, className ? className : u"", u"", u"", u"%s", text.c_str());
}

}  // namespace prefs
