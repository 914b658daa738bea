#include "log/log_file_source.h"

#include "log/log_folder.h"
#include "log/log_location.h"
#include "log/log_rotation.h"
#include "platform/directory_handle.h"
#include "platform/path.h"

namespace brume {
namespace {

using platform::ErrorKind;
using platform::PathInfo;
using platform::PathType;

constexpr char kMissingReason[] = "does not exist";

LogReadResult unreadable(const std::string& path, const platform::Status& status) {
  return {LogReadStatus::kUnreadable, path,
          "cannot be read (error " + std::to_string(status.code()) + ")"};
}

LogReadResult readable(const std::string& path) { return {LogReadStatus::kRead, path, ""}; }

// A folder by its path, links followed.
class PathLogFiles final : public LogFileSource {
 public:
  explicit PathLogFiles(std::string folder) : folder_(std::move(folder)) {}

  std::string pathOf(const std::string& name) const override {
    return folder_.empty() ? name : platform::joinPath(folder_, name);
  }

  PathInfo info(const std::string& name) override { return platform::env().pathInfo(pathOf(name)); }

  LogReadResult open(const std::string& name,
                     std::unique_ptr<platform::RandomAccessFile>* file) override {
    const std::string path = pathOf(name);
    const platform::Status opened = platform::env().openRandomAccess(path, file);
    if (opened.kind() == ErrorKind::kNotFound) {
      return {LogReadStatus::kMissing, path, kMissingReason};
    }
    return opened ? readable(path) : unreadable(path, opened);
  }

  std::vector<std::string> rotatedCopies(const std::string& logFileName) override {
    std::unique_ptr<platform::DirectoryHandle> folder;
    if (!platform::env().openDirectory(folder_.empty() ? "." : folder_, &folder)) return {};
    return rotatedCopiesOldestFirst(*folder, logFileName);
  }

 private:
  const std::string folder_;
};

// This user's log folder, held open; only regular files of the current user are read.
class OwnLogFiles final : public LogFileSource {
 public:
  OwnLogFiles(std::string path, std::unique_ptr<platform::DirectoryHandle> folder)
      : path_(std::move(path)), folder_(std::move(folder)) {}

  std::string pathOf(const std::string& name) const override {
    return platform::joinPath(path_, name);
  }

  PathInfo info(const std::string& name) override { return folder_->entryInfo(name); }

  LogReadResult open(const std::string& name,
                     std::unique_ptr<platform::RandomAccessFile>* file) override {
    const std::string path = pathOf(name);
    std::unique_ptr<platform::RandomAccessFile> opened;
    PathInfo openedInfo;
    const platform::Status status = folder_->openRandomAccess(name, &opened, &openedInfo);
    if (status.kind() == ErrorKind::kNotFound) {
      return {LogReadStatus::kMissing, path, kMissingReason};
    }
    if (!status) {
      const PathType type = folder_->entryInfo(name).type;
      if (type == PathType::kSymlink) return {LogReadStatus::kRefused, path, "is a link"};
      if (type == PathType::kDirectory || type == PathType::kOther) {
        return {LogReadStatus::kRefused, path, "is not a regular file"};
      }
      return unreadable(path, status);
    }
    // Asked of the opened file itself, so that nothing swapped in after a look is read.
    if (!platform::env().ownedByCurrentUser(openedInfo)) {
      return {LogReadStatus::kRefused, path, "belongs to another user"};
    }
    *file = std::move(opened);
    return readable(path);
  }

  std::vector<std::string> rotatedCopies(const std::string& logFileName) override {
    return rotatedCopiesOldestFirst(*folder_, logFileName);
  }

 private:
  const std::string path_;
  std::unique_ptr<platform::DirectoryHandle> folder_;
};

}  // namespace

std::unique_ptr<LogFileSource> logFilesAt(const std::string& folder) {
  return std::make_unique<PathLogFiles>(folder);
}

LogReadResult openOwnLogFiles(const std::string& tempFolder, const std::string& subFolder,
                              std::unique_ptr<LogFileSource>* source) {
  std::unique_ptr<platform::DirectoryHandle> folder;
  LogFolderProblem problem;
  if (openLogFolder(tempFolder, subFolder, LogFolderUse::kRead, &folder, &problem) !=
      LogFolderResult::kOpened) {
    const LogReadStatus status =
        problem.kind == LogFolderProblem::kMissing   ? LogReadStatus::kMissing
        : problem.kind == LogFolderProblem::kRefused ? LogReadStatus::kRefused
                                                     : LogReadStatus::kUnreadable;
    return {status, problem.path, problem.reason};
  }
  const std::string path = logFolderPath(tempFolder, subFolder);
  *source = std::make_unique<OwnLogFiles>(path, std::move(folder));
  return readable(path);
}

}  // namespace brume
