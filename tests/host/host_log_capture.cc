#include "host_log_capture.h"

#include <cstdarg>

#include "brumeutils/wide_format.h"
#include "host/boundary_text.h"

namespace {

std::mutex g_mutex;
std::vector<HostLogLine> g_lines;  // GUARDED_BY(g_mutex)

}  // namespace

std::vector<HostLogLine> hostLogLines() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

void clearHostLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.clear();
}

void TAVPREFS_CALL captureHostLog(int32_t level, const tavprefs_char* component,
                                  const tavprefs_char* className, const tavprefs_char* context1,
                                  const tavprefs_char* context2, const tavprefs_char* format, ...) {
  HostLogLine line{level,
                   copyBoundaryText(component),
                   copyBoundaryText(className),
                   copyBoundaryText(context1),
                   copyBoundaryText(context2),
                   copyBoundaryText(format),
                   {}};
  va_list args;
  va_start(args, format);
  // The extension's MethodNotFound call puts its tag where the format goes and passes the
  // warning's own format and the message name after it; show the warning as a host would.
  if (line.format == u"MethodNotFound") {
    const tavprefs_char* warning = va_arg(args, const tavprefs_char*);
    line.text = brume::formatWideV(fromBoundary(warning), args);
  } else {
    line.text = brume::formatWideV(fromBoundary(format), args);
  }
  va_end(args);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.push_back(std::move(line));
}
