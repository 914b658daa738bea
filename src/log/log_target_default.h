#pragma once
// LogTargetDefault: the log file "Korrin.log" in <temp>/Quillane/Pexa/, UTF-16LE with its
// byte-order mark, shared by every process of the user. Writers of all processes take a
// lock file beside the log ("Korrin.log.lock", at most 2000 ms per wait) around every line
// and every rotation; a writer that cannot get it writes nothing more in its process.
//
// The temporary folder is shared between users, so the log folder is made owner-only and
// nothing is written into a folder or file that belongs to another user or is a symbolic
// link (a link at the log path itself is deleted and a fresh file made).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "brumeutils/log_levels.h"
#include "log/log_location.h"
#include "log/log_target.h"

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
  // Sets the level (marker files included), makes the log folder, builds the header.
  explicit LogTargetDefault(LogTargetOptions options = LogTargetOptions());
  LogTargetDefault(const LogTargetDefault&) = delete;
  LogTargetDefault& operator=(const LogTargetDefault&) = delete;

  int level() const override { return level_; }
  void write(const LogMessage& message) override;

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
  bool settleLocation();
  bool foldersStillOurs();
  bool prepareFile();
  bool replaceForeignFile();
  bool makeFreshLog(bool truncate);
  void checkRotation();
  void rotate();
  bool appendToLog(const std::string& bytes);

  const LogTargetOptions options_;
  const std::string tempFolder_;  // with its final "/"
  const int level_;
  const NativeString header_;
  std::string logFolder_;
  std::string logPath_;
  std::string lockPath_;
  // The folders made under the temporary folder, checked before every line.
  std::vector<std::string> ownedFolders_;
  bool locationSettled_ = false;

  mutable std::mutex mu_;
  bool lastOpenSucceeded_ = false;   // GUARDED_BY(mu_)
  bool mutexUsable_ = true;          // GUARDED_BY(mu_)
  bool rotated_ = false;             // GUARDED_BY(mu_): write the header before the next line
  bool foreignChecked_ = false;      // GUARDED_BY(mu_)
  bool rotationChecked_ = false;     // GUARDED_BY(mu_)
  int64_t lastRotationCheckMs_ = 0;  // GUARDED_BY(mu_)
};

}  // namespace brume
