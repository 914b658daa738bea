#include "prefs/held_lines.h"

#include "brumeutils/wide_format.h"
#include "config/host_log.h"

namespace prefs {
namespace {

// The text goes on as an argument, never as a format.
constexpr char16_t kTextFormat[] = u"%s";

}  // namespace

void HeldLines::host(int level, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  lines_.push_back(Line{false, level, NativeString(), brume::formatWideV(format, args)});
  va_end(args);
}

void HeldLines::log(int level, const char16_t* /*sourceFile*/, const char16_t* className,
                    const char16_t* format, va_list args) {
  lines_.push_back(
      Line{true, level, className ? className : u"", brume::formatWideV(format, args)});
}

void HeldLines::send() {
  std::vector<Line> lines;
  lines.swap(lines_);
  for (const Line& line : lines) {
    if (line.utility) {
      brume::utilityLog(line.level, line.className.c_str(), kTextFormat, line.text.c_str());
    } else {
      hostLog(line.level, u"", kTextFormat, line.text.c_str());
    }
  }
}

}  // namespace prefs
