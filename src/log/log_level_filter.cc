#include "log/log_level_filter.h"

#include <optional>

#include "brumeutils/log_levels.h"
#include "brumeutils/utf.h"
#include "log/log_header.h"
#include "log/log_level_names.h"

namespace brume {
namespace {

constexpr std::string_view kSeparator = " | ";
// What logLevelName writes for a number outside the table.
constexpr std::string_view kUnknownLevelName = "ALL";

const std::string& headerRule() {
  static const std::string rule = utf16ToUtf8(kHeaderRule);
  return rule;
}

}  // namespace

std::string_view logLineLevelName(std::string_view line) {
  // timestamp, separator, "[", name, "]", then a separator (or the end of a cut line).
  const size_t first = line.find(kSeparator);
  if (first == std::string_view::npos) return {};
  const size_t open = first + kSeparator.size();
  const size_t close = line.find(']', open);
  if (open >= line.size() || line[open] != '[' || close == std::string_view::npos) return {};
  const std::string_view rest = line.substr(close + 1);
  if (!rest.empty() && rest.substr(0, kSeparator.size()) != kSeparator) return {};
  const std::string_view name = line.substr(open + 1, close - open - 1);
  if (name != kUnknownLevelName && !logLevelNumber(name)) return {};
  return name;
}

LogLevelFilter::LogLevelFilter(int lowestLevel)
    : lowestLevel_(lowestLevel), keepAll_(lowestLevel <= kLogTrace) {}

bool LogLevelFilter::keep(const std::string& line) {
  if (keepAll_) return true;
  // 1. The header, rule to rule.
  if (line == headerRule()) {
    inHeader_ = !inHeader_;
    return false;
  }
  // 2. A message line by its level (it also ends a header that lost its closing rule); any
  // other line goes with the message before it.
  const std::string_view name = logLineLevelName(line);
  if (name.empty()) return !inHeader_ && keepingMessage_;
  inHeader_ = false;
  const std::optional<int> level = logLevelNumber(name);
  keepingMessage_ = !level || *level >= lowestLevel_;
  return keepingMessage_;
}

}  // namespace brume
