#pragma once
// The name people know the system by: the ProductName of the registry's CurrentVersion
// key. Private to src/platform/win32/.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/env.h"

namespace platform::win32 {

// Env::osName; kNotFound when the registry names none, *name left alone.
Status osName(std::string* name);

// The name of |productName| on the build |buildNumber|: Windows 11 kept "Windows 10" in
// ProductName, so from its first build (22000) on that prefix reads "Windows 11".
std::string osNameOf(const std::string& productName, std::optional<uint32_t> buildNumber);

}  // namespace platform::win32
