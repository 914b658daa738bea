#pragma once
// LogLevelFilter: which lines of a log file to show when only the messages of a lowest
// level and above are wanted. A message line ("time | [WARN] | pid | ...") is kept by the
// level named in its brackets; "[ALL]", written for a number outside the table, is always
// kept, since its level is unknown. The lines that follow a message line without a level
// of their own (the rest of a message that held a line break) share its fate. The header
// the file target writes after a rotation (from one rule of 78 asterisks to the next) is
// kept only when every level is wanted.
#include <string>
#include <string_view>

namespace brume {

class LogLevelFilter {
 public:
  // |lowestLevel| at or below 10 (TRACE) keeps every line.
  explicit LogLevelFilter(int lowestLevel);
  // Decides on the next line of the file, in order.
  bool keep(const std::string& line);

 private:
  const int lowestLevel_;
  const bool keepAll_;
  bool inHeader_ = false;
  bool keepingMessage_ = false;  // the decision on the last message line
};

// The level name between the brackets of a message line: "WARN" for
// "12/30/26 04:18:06:120 | [WARN] | 42 | NIM | ...". Empty when |line| is not a message
// line (its second field is not one of the names the file target writes).
std::string_view logLineLevelName(std::string_view line);

}  // namespace brume
