/*
 * Stamps a path through a single utimensat call, at whole seconds, and reports a refusal as a test
 * failure without ending the test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/file_times.h"

namespace testsupport {

void setModificationTime(const std::string& path, int64_t seconds) {
  // The first entry is the access time, the second the modification time.
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                    {static_cast<time_t>(seconds), 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    ADD_FAILURE() << "cannot stamp " << path << ": errno " << errno;
  }
}

}  // namespace testsupport
