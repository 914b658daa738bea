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

// What the folder is opened for.
enum class LogFolderUse {
  kCreate,         // writing: missing folders are made, the log folder made private
  kWriteExisting,  // writing: nothing is made, the log folder is made private
  kRead,           // reading: nothing is made or changed
};

// Which folder of the path stopped the opening, and why: "is a link", "belongs to another
// user", "is not a folder", "does not exist", "cannot be opened (error N)".
struct LogFolderProblem {
  enum Kind {
    kMissing,  // the folder does not exist
    kRefused,  // it is there, but not a real folder of the current user
    kFailed,   // it could not be made or opened
  };
  Kind kind = kFailed;
  std::string path;
  std::string reason;
};

// Opens <tempFolder>/<subFolder> ("Quillane/Pexa", "/"-separated) for the current user.
// For kCreate, the temporary folder and each missing folder are made, the owner's alone,
// first. For writing, a log folder open to other users is made the owner's alone. On
// kOpened *folder holds it; on kUnavailable *problem (when given) says why.
LogFolderResult openLogFolder(const std::string& tempFolder, const std::string& subFolder,
                              LogFolderUse use, std::unique_ptr<platform::DirectoryHandle>* folder,
                              LogFolderProblem* problem = nullptr);

}  // namespace brume
