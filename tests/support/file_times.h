#pragma once
// Stamping a file with a chosen modification time, which the Env has no call for: what
// tests of the order of rotated copies and of files stamped after 2038 need.
#include <cstdint>
#include <string>

namespace testsupport {

// Sets the modification and access times of |path| to |seconds| since the epoch; fails the
// test (ADD_FAILURE) when the system refuses.
void setModificationTime(const std::string& path, int64_t seconds);

}  // namespace testsupport
