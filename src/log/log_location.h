#pragma once
// Where the process log lives: <temporary folder>Quillane/Pexa/Korrin.log. The file target
// writes there by default, and readers of the log look there.
#include <string>

namespace brume {

constexpr char kLogSubFolder[] = "Quillane/Pexa";
constexpr char kLogFileName[] = "Korrin.log";

// This user's log file: platform::env().tempFolder() (which ends in "/"), kLogSubFolder,
// "/", kLogFileName.
std::string defaultLogFilePath();

}  // namespace brume
