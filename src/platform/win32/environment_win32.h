#pragma once
// The process's environment variables as UTF-8 texts (GetEnvironmentVariableW), and the
// system root that BRUME_SYSROOT relocates. Private to src/platform/win32/.
#include <optional>
#include <string>

namespace platform::win32 {

// The variable's value ("" for one set to nothing); none when it is not set, or when
// |name| is empty, holds a zero byte or is not valid UTF-8.
std::optional<std::string> environmentVariable(const std::string& name);

// A value of BRUME_SYSROOT without its final separators ("\" or "/"); "" for nothing or a
// bare separator, which name the real root. "C:\" gives "C:", to which a path from the root
// ("\ProgramData") is appended.
std::string sysrootOf(const std::string& value);

// sysrootOf(BRUME_SYSROOT); "" when it is not set.
std::string sysrootFolder();

}  // namespace platform::win32
