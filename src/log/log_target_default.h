#pragma once
// LogTargetDefault: the log file "Korrin.log" in <temp>/Quillane/Pexa/, UTF-16LE with its
// byte-order mark, shared by every process of the user. Writers of all processes take a
// lock file beside the log ("Korrin.log.lock", at most 2000 ms per wait) around every line
// and every rotation; a writer that cannot get it writes nothing more in its process.
//
// The temporary folder is shared between users, so the log folder is reached one folder at
// a time (each ours, none a link), made the owner's alone and then held open: every file
// of the log (the log, its lock, the rotated copies, the keep-logs marker) is opened
// through that handle and never through a link, so that a folder or file swapped for a
// link after the checks redirects nothing. The files are made the owner's alone. A link at
// the log's own name is deleted and a fresh log made. The log and the lock file stay open
// from one line to the next while the files at their names are still the ones opened (the
// kept log asked through itself under the lock at each line, and both names with each
// rotation check: see keptLogStillThere).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "brumeutils/log_levels.h"
#include "log/log_line.h"
#include "log/log_location.h"
#include "log/log_target.h"
#include "platform/directory_handle.h"

namespace brume {

struct LogTargetOptions {
  // The folder where the marker files lie and under which the log folder is made; "" for
  // platform::env().tempFolder().
  std::string tempFolder;
  std::string logSubFolder = kLogSubFolder;
  std::string fileName = kLogFileName;
  // The level asked for, before the marker files raise it.
  int level = kLogInfo;
  // Rotation size limits: at TRACE, at DEBUG, and at every other level.
  uint64_t traceSizeLimit = 52428800;
  uint64_t debugSizeLimit = 20971520;
  uint64_t sizeLimit = 10485760;
  int lockTimeoutMs = 2000;
  int rotationCheckIntervalMs = 900;
};

class LogTargetDefault : public LogTargetBase {
 public:
  // Sets the level (marker files included), makes and holds the log folder, builds the
  // header.
  explicit LogTargetDefault(LogTargetOptions options = LogTargetOptions());
  LogTargetDefault(const LogTargetDefault&) = delete;
  LogTargetDefault& operator=(const LogTargetDefault&) = delete;

  int level() const override { return level_; }
  void write(const LogMessage& message) override;
  // The same, taking the message over.
  void write(LogMessage&& message);

  const std::string& logFolder() const { return logFolder_; }
  const std::string& logPath() const { return logPath_; }
  const std::string& lockPath() const { return lockPath_; }
  // The size at which the log is rotated, by level.
  uint64_t sizeLimit() const;
  // Whether the last attempt to open the log for a line succeeded.
  bool lastOpenSucceeded() const;
  // False once the lock could not be obtained: no more lines are written.
  bool mutexUsable() const;

 private:
  bool writeLine(LogMessage& message, bool* folderNotPrivate);
  platform::Status takeLock(bool checkName);
  bool keptLogStillThere(bool askName, platform::PathInfo* info);
  bool openLog(std::unique_ptr<platform::WritableFile>* file, platform::PathInfo* info);
  bool replaceForeignFile(std::unique_ptr<platform::WritableFile>* file, platform::PathInfo* info);
  void keepAppending(std::unique_ptr<platform::WritableFile>* file, platform::PathInfo* info);
  void rotate(std::unique_ptr<platform::WritableFile>* file, platform::PathInfo* info);
  void completeLine(LogMessage& message);
  void reportFolderNotPrivate() const;

  const LogTargetOptions options_;
  const std::string tempFolder_;  // with its final "/"
  const int level_;
  const NativeString header_;
  const std::string logFolder_;
  const std::string logPath_;
  const std::string lockName_;
  const std::string lockPath_;
  // False when the log folder could not be had as the target was made: nothing is ever
  // written then.
  bool locationSettled_ = false;

  mutable std::mutex mu_;
  // The log folder; null once it vanished, until a folder of ours is back at its path.
  std::unique_ptr<platform::DirectoryHandle> folder_;  // GUARDED_BY(mu_)
  // The log, kept open from one line to the next while it stays the file at its name.
  std::unique_ptr<platform::WritableFile> log_;  // GUARDED_BY(mu_)
  // The lock file, kept open likewise; held only while a line or a rotation is written.
  std::unique_ptr<platform::FileLock> lock_;  // GUARDED_BY(mu_)
  bool lastOpenSucceeded_ = false;            // GUARDED_BY(mu_)
  bool mutexUsable_ = true;                   // GUARDED_BY(mu_)
  bool rotated_ = false;             // GUARDED_BY(mu_): write the header before the next line
  bool foreignChecked_ = false;      // GUARDED_BY(mu_)
  bool rotationChecked_ = false;     // GUARDED_BY(mu_)
  int64_t lastRotationCheckMs_ = 0;  // GUARDED_BY(mu_)
  LogTimestamps timestamps_;         // GUARDED_BY(mu_)
  std::string lineBytes_;            // GUARDED_BY(mu_): the bytes of one line, reused
};

}  // namespace brume
