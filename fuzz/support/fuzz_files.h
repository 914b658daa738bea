#pragma once
// Whole-file helpers for the fuzz targets' own set-up and checks (the code under test
// reaches files only through platform::env()).
#include <optional>
#include <string>

namespace fuzzsupport {

// Writes |bytes| to |path|, creating the missing parent folders. False on failure.
bool writeFile(const std::string& path, const std::string& bytes);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
bool fileExists(const std::string& path);
// Removes the file when it is there.
void removeFile(const std::string& path);

}  // namespace fuzzsupport
