#include "support/logging/host_log_capture.h"

#include <cstdarg>

#include "brumeutils/wide_format.h"

namespace testsupport {
namespace {

constexpr char16_t kMethodNotFoundTag[] = u"MethodNotFound";

std::mutex g_mutex;
std::vector<HostLogLine> g_lines;  // GUARDED_BY(g_mutex)

NativeString copyText(const tavprefs_char* text) {
  return text == nullptr ? NativeString() : NativeString(reinterpret_cast<const char16_t*>(text));
}

}  // namespace

void TAVPREFS_CALL captureHostLog(int32_t level, const tavprefs_char* component,
                                  const tavprefs_char* className, const tavprefs_char* context1,
                                  const tavprefs_char* context2, const tavprefs_char* format, ...) {
  HostLogLine line{level,
                   copyText(component),
                   copyText(className),
                   copyText(context1),
                   copyText(context2),
                   copyText(format),
                   {}};
  va_list args;
  va_start(args, format);
  // The MethodNotFound line puts its tag where the format goes and passes the warning's own
  // format and the message name after it; show the warning as a host would.
  const tavprefs_char* shown = format;
  if (line.format == kMethodNotFoundTag) shown = va_arg(args, const tavprefs_char*);
  line.text = brume::formatWideV(reinterpret_cast<const char16_t*>(shown), args);
  va_end(args);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.push_back(std::move(line));
}

// The recorder in the shape the library holds the host's callback: the two differ only in
// the character type, the same 16-bit unit on every platform.
HostLogCapture::HostLogCapture() : use_(reinterpret_cast<brume::HostLogFunction>(&captureHostLog)) {
  clear();
}

HostLogCapture::~HostLogCapture() { clear(); }

std::vector<HostLogLine> recordedHostLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

void clearRecordedHostLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.clear();
}

std::vector<HostLogLine> HostLogCapture::lines() const { return recordedHostLog(); }

std::vector<HostLogLine> HostLogCapture::linesOf(const NativeString& component) const {
  std::vector<HostLogLine> kept;
  for (HostLogLine& line : lines()) {
    if (line.component == component) kept.push_back(std::move(line));
  }
  return kept;
}

void HostLogCapture::clear() { clearRecordedHostLog(); }

}  // namespace testsupport
