#include "log/log_folder.h"

#include <algorithm>
#include <vector>

#include "log/log_location.h"
#include "platform/env.h"
#include "platform/path.h"

namespace brume {
namespace {

using platform::ErrorKind;
using platform::PathType;

// The folders we make, and what the log folder is made: the owner's alone.
constexpr platform::Access kFolderAccess = platform::Access::kOwnerOnly;

constexpr char kIsALink[] = "is a link";
constexpr char kNotAFolder[] = "is not a folder";
constexpr char kAnotherUsers[] = "belongs to another user";
constexpr char kMissing[] = "does not exist";

std::string cannotOpen(const platform::Status& status) {
  return "cannot be opened (error " + std::to_string(status.code()) + ")";
}

void setProblem(LogFolderProblem* problem, LogFolderProblem::Kind kind, const std::string& path,
                const std::string& reason) {
  if (problem != nullptr) *problem = {kind, path, reason};
}

// Makes |folder| and its missing parents (the temporary folder itself may be missing).
bool makeFolderPath(const std::string& folder) {
  platform::Env& env = platform::env();
  const size_t root = std::max<size_t>(platform::pathRootLength(folder), 1);
  for (size_t at = platform::findPathSeparator(folder, root);;
       at = platform::findPathSeparator(folder, at + 1)) {
    const std::string prefix = folder.substr(0, at);
    if (!prefix.empty() && env.pathInfo(prefix).type == PathType::kMissing) {
      platform::Status status = env.createDirectory(prefix, kFolderAccess);
      if (!status && status.kind() != ErrorKind::kAlreadyExists) return false;
    }
    if (at == std::string::npos) break;
  }
  return true;
}

// Holds the folder |name| of |parent| (at |path|) when it is a real folder of the current
// user (asked of the opened folder, not of the name); makes it first when missing and
// |create|. Otherwise *problem says why not.
bool openOwnFolder(platform::DirectoryHandle& parent, const std::string& name,
                   const std::string& path, bool create,
                   std::unique_ptr<platform::DirectoryHandle>* folder, LogFolderProblem* problem) {
  platform::Status status = parent.openDirectory(name, folder);
  if (!status && status.kind() == ErrorKind::kNotFound && create) {
    status = parent.createDirectory(name, kFolderAccess);
    if (!status && status.kind() != ErrorKind::kAlreadyExists) {
      setProblem(problem, LogFolderProblem::kFailed, path, cannotOpen(status));
      return false;
    }
    status = parent.openDirectory(name, folder);
  }
  if (!status) {
    const PathType type = parent.entryInfo(name).type;
    if (status.kind() == ErrorKind::kNotFound) {
      setProblem(problem, LogFolderProblem::kMissing, path, kMissing);
    } else if (type == PathType::kSymlink) {
      setProblem(problem, LogFolderProblem::kRefused, path, kIsALink);
    } else if (type != PathType::kDirectory && type != PathType::kUnreadable) {
      setProblem(problem, LogFolderProblem::kRefused, path, kNotAFolder);
    } else {
      setProblem(problem, LogFolderProblem::kFailed, path, cannotOpen(status));
    }
    return false;
  }
  const platform::PathInfo info = (*folder)->info();
  if (info.type != PathType::kDirectory) {
    setProblem(problem, LogFolderProblem::kRefused, path, kNotAFolder);
    return false;
  }
  if (!platform::env().ownedByCurrentUser(info)) {
    setProblem(problem, LogFolderProblem::kRefused, path, kAnotherUsers);
    return false;
  }
  return true;
}

}  // namespace

LogFolderResult openLogFolder(const std::string& tempFolder, const std::string& subFolder,
                              LogFolderUse use, std::unique_ptr<platform::DirectoryHandle>* folder,
                              LogFolderProblem* problem) {
  const bool create = use == LogFolderUse::kCreate;
  // 1. The temporary folder, wherever the system's links take it.
  if (create && !makeFolderPath(tempFolder)) {
    setProblem(problem, LogFolderProblem::kFailed, tempFolder, "cannot be made");
    return LogFolderResult::kUnavailable;
  }
  std::unique_ptr<platform::DirectoryHandle> current;
  const platform::Status opened = platform::env().openDirectory(tempFolder, &current);
  if (!opened) {
    if (opened.kind() == ErrorKind::kNotFound) {
      setProblem(problem, LogFolderProblem::kMissing, tempFolder, kMissing);
    } else {
      setProblem(problem, LogFolderProblem::kFailed, tempFolder, cannotOpen(opened));
    }
    return LogFolderResult::kUnavailable;
  }
  // 2. Each folder below it: ours, never through a link.
  const std::vector<std::string> names = subFolderElements(subFolder);
  if (names.empty()) {
    setProblem(problem, LogFolderProblem::kFailed, tempFolder, "holds no log folder");
    return LogFolderResult::kUnavailable;
  }
  std::string path = tempFolder;
  for (const std::string& name : names) {
    path = platform::joinPath(path, name);
    std::unique_ptr<platform::DirectoryHandle> next;
    if (!openOwnFolder(*current, name, path, create, &next, problem)) {
      return LogFolderResult::kUnavailable;
    }
    current = std::move(next);
  }
  // 3. For writing, the log folder: the owner's alone, or not used. A reader changes
  //    nothing: what it reads is checked file by file.
  if (use != LogFolderUse::kRead && platform::openToOthers(current->info()) &&
      !current->makeOwnerOnly()) {
    return LogFolderResult::kNotPrivate;
  }
  *folder = std::move(current);
  return LogFolderResult::kOpened;
}

}  // namespace brume
