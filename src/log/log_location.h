#pragma once
// Where the process log lives: <temporary folder>Quillane/Pexa/Korrin.log. The file target
// writes there by default, and readers of the log look there.
#include <string>
#include <vector>

namespace brume {

// The log folder below the temporary folder, its elements separated by "/" on every
// system.
constexpr char kLogSubFolder[] = "Quillane/Pexa";
constexpr char kLogFileName[] = "Korrin.log";

// The elements of a sub-folder text such as kLogSubFolder; empty elements are skipped.
std::vector<std::string> subFolderElements(const std::string& subFolder);

// |folder| with each element of |subFolder| joined to it in the platform's form.
std::string logFolderPath(const std::string& folder, const std::string& subFolder);

// This user's log file: platform::env().tempFolder(), kLogSubFolder, kLogFileName.
std::string defaultLogFilePath();

}  // namespace brume
