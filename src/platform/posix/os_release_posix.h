#pragma once
// Parsing of the os-release file: KEY=VALUE lines, "#" comments, values optionally in
// single or double quotes (quotes stripped, backslash escapes of double quotes undone).
#include <map>
#include <string>

namespace platform::posix {

std::map<std::string, std::string> parseOsRelease(const std::string& text);

}  // namespace platform::posix
