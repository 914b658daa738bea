#pragma once
// Reads a UTF-16LE log file back as UTF-8 lines for the log tests.
#include <regex>
#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "platform/env.h"

namespace logtest {

struct LogFileContent {
  bool readable = false;
  std::string firstTwoBytes;
  std::vector<std::string> lines;  // without their "\r\n"
};

inline LogFileContent readLogFile(const std::string& path) {
  LogFileContent content;
  std::string bytes;
  if (!platform::defaultEnv().readFile(path, &bytes)) return content;
  content.readable = true;
  content.firstTwoBytes = bytes.substr(0, 2);
  NativeString text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  const std::string utf8 = brume::utf16ToUtf8(text);
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find("\r\n", start);
    if (end == std::string::npos) end = utf8.size();
    content.lines.push_back(utf8.substr(start, end - start));
    start = end + 2;
  }
  return content;
}

// One parsed log line: timestamp | [LEVEL] | pid | NIM | KSM | tag |  |  | thread | message
struct ParsedLine {
  bool valid = false;
  std::string timestamp, level, processId, tag, threadId, message;
};

inline ParsedLine parseLogLine(const std::string& line) {
  static const std::regex pattern(
      R"(^(\S+ \S+:\d{3}) \| \[([A-Z]+)\] \| (\d+) \| NIM \| KSM \| ([^|]*) \|  \|  \| (\d+) \| (.*)$)");
  std::smatch match;
  ParsedLine parsed;
  if (!std::regex_match(line, match, pattern)) return parsed;
  parsed.valid = true;
  parsed.timestamp = match[1];
  parsed.level = match[2];
  parsed.processId = match[3];
  parsed.tag = match[4];
  parsed.threadId = match[5];
  parsed.message = match[6];
  return parsed;
}

// Messages of the log's well-formed lines, in order.
inline std::vector<std::string> messagesOf(const LogFileContent& content) {
  std::vector<std::string> messages;
  for (const std::string& line : content.lines) {
    ParsedLine parsed = parseLogLine(line);
    if (parsed.valid) messages.push_back(parsed.message);
  }
  return messages;
}

}  // namespace logtest
