#pragma once
// The names written between the brackets of a log line.
#include <optional>
#include <string_view>

namespace brume {

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "NONE"; "ALL" for any other number.
const char16_t* logLevelName(int level);

// The number of a name logLevelName gives: "TRACE" 10 ... "NONE" 70. nullopt for "ALL"
// (which stands for any number outside the table) and for every other text.
std::optional<int> logLevelNumber(std::string_view name);

}  // namespace brume
