#pragma once
// The POSIX DirectoryHandle: a folder's descriptor, and every call relative to it
// (openat, fstatat, renameat2, linkat, unlinkat, mkdirat) with O_NOFOLLOW and
// O_NONBLOCK. Private to the backend.
#include <memory>
#include <string>

#include "platform/directory_handle.h"

namespace platform::posix {

// Opens the folder at |path| (links followed) and holds it.
Status openDirectoryAt(const std::string& path, std::unique_ptr<DirectoryHandle>* dir);

}  // namespace platform::posix
