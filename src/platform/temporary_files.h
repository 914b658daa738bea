#pragma once
// The temporary files of the atomic writer: "<target>.tmp-<process id>-<counter>" beside
// the file they are to replace. A writer that dies between writing one and renaming it
// (killed, or the machine stopped) leaves it behind; the next write of the same target
// removes those whose process no longer runs. All file access goes through
// env().
#include <cstdint>
#include <optional>

#include <string>

namespace platform {

// The name of a temporary file for |target| (a path), made by process |processId|.
std::string temporaryPath(const std::string& target, uint32_t processId, unsigned counter);

// The id of the process that made |name| when it names a temporary file for a target
// named |targetName| (both without folder); nullopt for any other name.
std::optional<uint32_t> temporaryFileOwner(const std::string& name, const std::string& targetName);

// Removes the temporary files for |target| whose process no longer runs. A folder that
// cannot be listed, or a file that cannot be removed, is left as it is: the write goes on.
void removeStaleTemporaries(const std::string& target);

}  // namespace platform
