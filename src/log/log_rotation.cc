#include "log/log_rotation.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/path.h"

namespace brume {
namespace {

constexpr char kKeepLogsMarker[] = "nim.trace";
constexpr char kKeepLogsText[] = "keeplogs";
// One byte more than the text, so that a longer content does not count.
constexpr uint64_t kKeepLogsReadBytes = 9;

struct SplitName {
  std::string stem;       // without the extension
  std::string extension;  // with its dot, or ""
};

SplitName splitExtension(const std::string& path) {
  const size_t nameAt = path.size() - platform::fileName(path).size();
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameAt) return {path, ""};
  return {path.substr(0, dot), path.substr(dot)};
}

int twelveHour(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// Reads a number of |minDigits| to |maxDigits| digits at |at| and moves past it.
bool readNumber(const std::string& text, size_t& at, size_t minDigits, size_t maxDigits,
                int* value) {
  size_t digits = 0;
  int result = 0;
  while (at < text.size() && digits < maxDigits && text[at] >= '0' && text[at] <= '9') {
    result = result * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  if (digits < minDigits) return false;
  *value = result;
  return true;
}

bool expect(const std::string& text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

struct RotatedCopy {
  std::string name;
  RotatedCopyStamp stamp;
  int64_t modifiedMicros = 0;
};

auto sortKey(const RotatedCopy& copy) {
  const RotatedCopyStamp& s = copy.stamp;
  return std::make_tuple(s.year, s.month, s.day, copy.modifiedMicros, s.hour, s.minute, s.second,
                         copy.name);
}

}  // namespace

std::string rotatedCopyPath(const std::string& logPath, const platform::LocalTime& time) {
  const SplitName split = splitExtension(logPath);
  char date[32];
  char clock[32];
  std::snprintf(date, sizeof(date), "%04d-%d-%d", time.year, time.month, time.day);
  std::snprintf(clock, sizeof(clock), "%02d-%02d-%02d", twelveHour(time.hour), time.minute,
                time.second);
  char joined[80];
  std::snprintf(joined, sizeof(joined), "%s %s", date, clock);
  return split.stem + " " + joined + split.extension;
}

std::optional<RotatedCopyStamp> parseRotatedCopyName(const std::string& name,
                                                     const std::string& logFileName) {
  const SplitName log = splitExtension(logFileName);
  const std::string prefix = log.stem + " ";
  if (name.size() < prefix.size() + log.extension.size() ||
      name.compare(0, prefix.size(), prefix) ||
      name.compare(name.size() - log.extension.size(), log.extension.size(), log.extension)) {
    return std::nullopt;
  }
  const std::string middle =
      name.substr(prefix.size(), name.size() - prefix.size() - log.extension.size());
  RotatedCopyStamp s;
  size_t at = 0;
  const bool parsed = readNumber(middle, at, 4, 4, &s.year) && expect(middle, at, '-') &&
                      readNumber(middle, at, 1, 2, &s.month) && expect(middle, at, '-') &&
                      readNumber(middle, at, 1, 2, &s.day) && expect(middle, at, ' ') &&
                      readNumber(middle, at, 2, 2, &s.hour) && expect(middle, at, '-') &&
                      readNumber(middle, at, 2, 2, &s.minute) && expect(middle, at, '-') &&
                      readNumber(middle, at, 2, 2, &s.second) && at == middle.size();
  if (!parsed) return std::nullopt;
  return s;
}

bool keepLogsRequested(platform::DirectoryHandle& logFolder) {
  std::string content;
  if (!logFolder.readFile(kKeepLogsMarker, &content, kKeepLogsReadBytes)) return false;
  return content == kKeepLogsText;
}

std::vector<std::string> rotatedCopiesOldestFirst(platform::DirectoryHandle& logFolder,
                                                  const std::string& logFileName) {
  std::vector<std::string> names;
  if (!logFolder.list(&names)) return {};
  // 1. Gather the plain files whose names are rotated copies of this log.
  std::vector<RotatedCopy> copies;
  for (const std::string& name : names) {
    const std::optional<RotatedCopyStamp> stamp = parseRotatedCopyName(name, logFileName);
    if (!stamp) continue;
    const platform::PathInfo info = logFolder.entryInfo(name);
    if (info.type != platform::PathType::kFile) continue;
    copies.push_back({name, *stamp, info.modifiedMicros});
  }
  // 2. Oldest first.
  std::sort(copies.begin(), copies.end(),
            [](const RotatedCopy& a, const RotatedCopy& b) { return sortKey(a) < sortKey(b); });
  std::vector<std::string> ordered;
  ordered.reserve(copies.size());
  for (const RotatedCopy& copy : copies) ordered.push_back(copy.name);
  return ordered;
}

void cleanUpRotatedCopies(platform::DirectoryHandle& logFolder, const std::string& logFileName) {
  const std::vector<std::string> copies = rotatedCopiesOldestFirst(logFolder, logFileName);
  // All but the newest ones go.
  for (size_t i = 0; i + kRotatedCopiesKept < copies.size(); ++i) {
    logFolder.removeFile(copies[i]);
  }
}

}  // namespace brume
