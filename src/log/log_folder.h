#pragma once
// The log folder, held open: reached from the temporary folder one folder at a time, each
// a real folder (never a link) of the current user, the last one the owner's alone. The
// log's files are then opened through the handle only, so that swapping a folder of the
// path for a link afterwards redirects nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/directory_handle.h"

namespace brume {

enum class LogFolderResult {
  kOpened,
  kUnavailable,  // missing, not a folder, a link, or another user's
  kNotPrivate,   // ours, open to other users, and it cannot be made the owner's alone
};

// Opens <tempFolder>/<subFolder> ("Quillane/Pexa", "/"-separated) for the current user.
// With |create|, the temporary folder and each missing folder are made, the owner's alone,
// first. A log folder open to other users is made the owner's alone. On kOpened *folder
// holds it.
LogFolderResult openLogFolder(const std::string& tempFolder, const std::string& subFolder,
                              bool create, std::unique_ptr<platform::DirectoryHandle>* folder);

}  // namespace brume
