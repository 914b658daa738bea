#pragma once
// Where a reader of the log takes its files from: a folder named by a path, whose files
// are read as they are (a file the person named), or this user's log folder held open and
// checked the way the file target checks it, so that a reader never shows what another
// user put there.
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace brume {

enum class LogReadStatus {
  kRead,
  kMissing,     // no file at the path
  kUnreadable,  // it cannot be opened or read
  kProblem,     // foreign or damaged (LogFileProblem)
  kRefused,     // not this user's own log: a link, another user's, not a regular file
};

struct LogReadResult {
  LogReadStatus status = LogReadStatus::kRead;
  std::string path;    // the file the status is about
  std::string reason;  // a clause that follows the path, e.g. "is damaged: ..."
  bool ok() const { return status == LogReadStatus::kRead; }
  // "<path> <reason>".
  std::string message() const { return path + " " + reason; }
};

class LogFileSource {
 public:
  virtual ~LogFileSource() = default;
  // The path of the entry |name| of the folder, for messages.
  virtual std::string pathOf(const std::string& name) const = 0;
  // The entry |name| itself (a link is kSymlink); kMissing when absent.
  virtual platform::PathInfo info(const std::string& name) = 0;
  // Opens |name| for reading: kRead with *file set, else why not (kMissing, kUnreadable,
  // kRefused).
  virtual LogReadResult open(const std::string& name,
                             std::unique_ptr<platform::RandomAccessFile>* file) = 0;
  // The names of the rotated copies of |logFileName| in the folder, oldest first.
  virtual std::vector<std::string> rotatedCopies(const std::string& logFileName) = 0;
};

// The folder at |folder| ("" for the current one): its files are read wherever links take
// them, whoever owns them.
std::unique_ptr<LogFileSource> logFilesAt(const std::string& folder);

// This user's log folder <tempFolder>/<subFolder>, held open when each of its folders is a
// real folder of the current user (never a link); its files are then read only when they
// are regular files of the current user, never through a link. Nothing is made or
// changed. On failure the result names the folder and what is wrong with it (kMissing
// when it does not exist, else kRefused or kUnreadable).
LogReadResult openOwnLogFiles(const std::string& tempFolder, const std::string& subFolder,
                              std::unique_ptr<LogFileSource>* source);

}  // namespace brume
