#pragma once
// The bytes of a log file as the file target writes them (UTF-16LE), for tests that plant or
// compare such files.
#include <string>

namespace testsupport {

// |text| (ASCII, or \u escapes below U+0100) as UTF-16LE bytes: each byte, then a zero.
inline std::string le(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The byte order mark that starts such a file.
inline const std::string kLeMark = "\xFF\xFE";

}  // namespace testsupport
