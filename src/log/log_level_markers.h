#pragma once
// Marker files in the temporary folder that raise the log level.
#include <string>

namespace brume {

// Returns |level| raised by the first marker found in |tempFolder| (ends with "/"):
// <stem>.trace → TRACE; <stem>.debug → DEBUG when |level| is above DEBUG; "nim.trace" →
// TRACE; "nim.debug" → DEBUG when |level| is above DEBUG. <stem> is |logFileName|
// without its extension ("Korrin" for "Korrin.log"). A marker counts only when it is a
// regular file of the current user (a link, a folder or another user's file is no
// marker). A folder that cannot be read leaves |level| as it is.
int levelFromMarkerFiles(int level, const std::string& tempFolder, const std::string& logFileName);

}  // namespace brume
