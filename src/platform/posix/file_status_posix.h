#pragma once
// What the POSIX backend reads off a struct stat, in one place for every call that has
// one: a path's information, and whether an opened file is a regular file.
#include <sys/stat.h>

#include "platform/env.h"

namespace platform::posix {

// The PathInfo of |st| (links not followed by whoever filled it).
PathInfo pathInfoOf(const struct stat& st);

// Fills *st from |fd| and accepts only a regular file: a folder is kIsADirectory,
// anything else (a FIFO, a device, a socket) kInvalidArgument.
Status requireRegularFile(int fd, struct stat* st);

}  // namespace platform::posix
