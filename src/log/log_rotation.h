#pragma once
// Names of the rotated copies of a log file, and the clean-up that keeps the last few.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/directory_handle.h"
#include "platform/env.h"

namespace brume {

// How many rotated copies the clean-up leaves.
constexpr size_t kRotatedCopiesKept = 3;

// The log path without its extension, " ", the date "yyyy-M-d", " ", the time "hh-mm-ss"
// on the 12-hour clock, then the extension: ".../Korrin 2021-6-25 08-54-58.log".
std::string rotatedCopyPath(const std::string& logPath, const platform::LocalTime& time);

// The date and time written in a rotated copy's name (hour on the 12-hour clock).
struct RotatedCopyStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Parses |name| as a rotated copy of |logFileName| ("Korrin 2021-6-25 08-54-58.log" for
// "Korrin.log"); nullopt for any other name.
std::optional<RotatedCopyStamp> parseRotatedCopyName(const std::string& name,
                                                     const std::string& logFileName);

// True when "nim.trace" in the log folder holds exactly "keeplogs".
bool keepLogsRequested(platform::DirectoryHandle& logFolder);

// The names of the rotated copies of |logFileName| in the log folder (regular files with
// the names parseRotatedCopyName accepts; a link of such a name is left out), oldest first:
// by the date in the name, then (since a 12-hour time cannot tell morning from afternoon)
// by the copy's modification time, then by the time in the name. Empty when the folder
// cannot be listed.
std::vector<std::string> rotatedCopiesOldestFirst(platform::DirectoryHandle& logFolder,
                                                  const std::string& logFileName);

// Deletes all but the newest kRotatedCopiesKept of rotatedCopiesOldestFirst().
void cleanUpRotatedCopies(platform::DirectoryHandle& logFolder, const std::string& logFileName);

}  // namespace brume
