#pragma once
// The names written between the brackets of a log line.
namespace brume {

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "NONE"; "ALL" for any other number.
const char16_t* logLevelName(int level);

}  // namespace brume
