/*
 * Turns the bytes of a log into values a test can compare. readLogFile decodes a file into lines,
 * parseLogLine splits one line into its fields, and messagesOf runs that parser over a whole
 * content. An unreadable file comes back with readable false and no lines, a malformed line with
 * valid false and empty fields, so callers check those flags first.
 */
#pragma once
// Reads a UTF-16LE log file back as UTF-8 lines for the log tests.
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
  // Handed back unchecked: the decoding skips two bytes whatever they are, and a test compares the
  // mark itself.
  content.firstTwoBytes = bytes.substr(0, 2);
  NativeString text;
  // An odd byte at the end is dropped. The casts to unsigned char prevent sign extension: E9 00
  // must give 0x00E9, not 0xFFE9.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  const std::string utf8 = brume::utf16ToUtf8(text);
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find("\r\n", start);
    // A last line without its ending is kept too, while a final "\r\n" adds no empty line.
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

inline bool allDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "date time:mmm": two blank-free words, the second ending in ":" and three digits.
inline bool isTimestamp(const std::string& text) {
  const size_t blank = text.find(' ');
  // At least five characters must follow the blank, as in "x:123".
  if (blank == 0 || blank == std::string::npos || text.size() < blank + 6) return false;
  if (text.find_first_of(" \t", blank + 1) != std::string::npos) return false;
  return text[text.size() - 4] == ':' && allDigits(text.substr(text.size() - 3));
}

inline ParsedLine parseLogLine(const std::string& line) {
  // Nine separators, then the message (which may hold separators itself).
  constexpr char kSeparator[] = " | ";
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() < 9) {
    const size_t at = line.find(kSeparator, start);
    if (at == std::string::npos) return ParsedLine();
    fields.push_back(line.substr(start, at - start));
    start = at + 3;
  }
  const std::string& level = fields[1];
  // The first character after '[' that is no capital must be the closing bracket: in "[WARN]" that
  // is index 5 of 6. "[]" fails on its size.
  const bool valid = isTimestamp(fields[0]) && level.size() > 2 && level.front() == '[' &&
                     level.back() == ']' &&
                     level.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1) == level.size() - 1 &&
                     allDigits(fields[2]) && fields[3] == "NIM" && fields[4] == "KSM" &&
                     fields[5].find('|') == std::string::npos && fields[6].empty() &&
                     fields[7].empty() && allDigits(fields[8]);
  ParsedLine parsed;
  if (!valid) return parsed;
  parsed.valid = true;
  parsed.timestamp = fields[0];
  parsed.level = level.substr(1, level.size() - 2);
  parsed.processId = fields[2];
  parsed.tag = fields[5];
  parsed.threadId = fields[8];
  parsed.message = line.substr(start);
  return parsed;
}

// Messages of the log's well-formed lines, in order.
inline std::vector<std::string> messagesOf(const LogFileContent& content) {
  std::vector<std::string> messages;
  for (const std::string& line : content.lines) {
    // Lines that do not parse, such as a row of asterisks, are left out, so indexes here can
    // differ from those in content.lines.
    ParsedLine parsed = parseLogLine(line);
    if (parsed.valid) messages.push_back(parsed.message);
  }
  return messages;
}

}  // namespace logtest
