/*
 * Turns each message into one UTF-8 line as it arrives and appends it to a list; the queries then
 * compare finished text, not the original level and tag. One mutex guards the list for writer and
 * readers alike, and lists are returned as copies.
 */
#include "support/logging/line_logger.h"

#include <algorithm>

#include "brumeutils/utf.h"

namespace testsupport {

void LineLogger::writeMessage(int level, const NativeString& tag, const NativeString& text) {
  std::lock_guard<std::mutex> hold(mu_);
  lines_.push_back(std::to_string(level) + " " + brume::utf16ToUtf8(tag) + ": " +
                   brume::utf16ToUtf8(text));
}

std::vector<std::string> LineLogger::lines() const {
  std::lock_guard<std::mutex> hold(mu_);
  return lines_;
}

std::vector<std::string> LineLogger::linesOf(const std::string& tag) const {
  std::lock_guard<std::mutex> hold(mu_);
  std::vector<std::string> lines;
  const std::string marker = " " + tag + ": ";
  for (const std::string& line : lines_) {
    const size_t at = line.find(' ');
    // The first space ends the level, so the marker must start there: "3 Net: up" matches tag
    // "Net" at offset 1, while " Net: " later in the text does not count.
    if (at != std::string::npos && line.compare(at, marker.size(), marker) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

int LineLogger::count(const std::string& line) const {
  std::lock_guard<std::mutex> hold(mu_);
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

int LineLogger::countContaining(const std::string& text) const {
  std::lock_guard<std::mutex> hold(mu_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

void LineLogger::clear() {
  std::lock_guard<std::mutex> hold(mu_);
  lines_.clear();
}

}  // namespace testsupport
