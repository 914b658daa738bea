#include "log/log_target_default.h"

#include <memory>

#include "brumeutils/utf.h"
#include "brumeutils/utility_log_sink.h"
#include "log/log_folder.h"
#include "log/log_header.h"
#include "log/log_level_markers.h"
#include "log/log_machine_summary.h"
#include "log/log_redaction.h"
#include "log/log_rotation.h"
#include "platform/env.h"

namespace brume {
namespace {

using platform::ErrorKind;
using platform::OpenMode;
using platform::PathInfo;
using platform::PathType;

constexpr char kLockSuffix[] = ".lock";
// The log, its lock and its rotated copies: the owner's alone.
constexpr platform::Access kFileAccess = platform::Access::kOwnerOnly;
// A message is cut to this many characters before its line is built.
constexpr size_t kMaxLineMessageLength = 4095;
// To the host's log, when the log folder is ours but others may enter it.
constexpr char16_t kClassName[] = u"LogTargetDefault";
constexpr char16_t kFolderNotPrivate[] =
    u"The log folder %s is open to other users and cannot be made private: nothing is "
    u"written to it.";

std::string withFinalSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string folderPath(const std::string& tempFolder, const std::string& subFolder) {
  std::string folder = tempFolder + subFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Never between the two halves of a surrogate pair.
void cutMessage(NativeString& text) {
  if (text.size() <= kMaxLineMessageLength) return;
  text.resize(kMaxLineMessageLength);
  text.resize(utf16CompletePrefix(text));
}

bool isOurFile(const PathInfo& info) {
  return info.type == PathType::kFile && platform::env().ownedByCurrentUser(info);
}

}  // namespace

LogTargetDefault::LogTargetDefault(LogTargetOptions options)
    : options_(std::move(options)),
      tempFolder_(withFinalSlash(options_.tempFolder.empty() ? platform::env().tempFolder()
                                                             : options_.tempFolder)),
      level_(levelFromMarkerFiles(options_.level, tempFolder_, options_.fileName)),
      header_(logHeaderText(summarizeMachine())),
      logFolder_(folderPath(tempFolder_, options_.logSubFolder)),
      logPath_(logFolder_ + "/" + options_.fileName),
      lockName_(options_.fileName + kLockSuffix),
      lockPath_(logFolder_ + "/" + lockName_) {
  // Folder = temporary folder + "Quillane/Pexa", every folder we make owner-only.
  const LogFolderResult opened = openLogFolder(tempFolder_, options_.logSubFolder, true, &folder_);
  locationSettled_ = opened == LogFolderResult::kOpened;
  if (opened == LogFolderResult::kNotPrivate) reportFolderNotPrivate();
}

uint64_t LogTargetDefault::sizeLimit() const {
  if (level_ == kLogTrace) return options_.traceSizeLimit;
  if (level_ == kLogDebug) return options_.debugSizeLimit;
  return options_.sizeLimit;
}

bool LogTargetDefault::lastOpenSucceeded() const {
  std::lock_guard<std::mutex> hold(mu_);
  return lastOpenSucceeded_;
}

bool LogTargetDefault::mutexUsable() const {
  std::lock_guard<std::mutex> hold(mu_);
  return mutexUsable_;
}

void LogTargetDefault::write(const LogMessage& message) { write(LogMessage(message)); }

void LogTargetDefault::write(LogMessage&& message) {
  bool folderNotPrivate = false;
  {
    std::lock_guard<std::mutex> hold(mu_);
    // Only lines at or above the level, and only while the lock can be had.
    if (message.level < level_ || !mutexUsable_) return;
    lastOpenSucceeded_ = writeLine(message, &folderNotPrivate);
  }
  // Outside the target's lock: the host's callback may take its own.
  if (folderNotPrivate) reportFolderNotPrivate();
}

// REQUIRES: mu_ held.
bool LogTargetDefault::writeLine(LogMessage& message, bool* folderNotPrivate) {
  platform::Env& env = platform::env();
  // 1. The log folder, held since the location was settled. Once it vanished, only a
  //    folder of ours back at its path is used: nothing is made in its place.
  if (!locationSettled_) return false;
  if (!folder_) {
    const LogFolderResult opened =
        openLogFolder(tempFolder_, options_.logSubFolder, false, &folder_);
    *folderNotPrivate = opened == LogFolderResult::kNotPrivate;
    if (opened != LogFolderResult::kOpened) return false;
  }
  // 2. Every line is written under the lock that all processes share.
  std::unique_ptr<platform::FileLock> lock;
  const platform::Status locked =
      folder_->lockFile(lockName_, options_.lockTimeoutMs, kFileAccess, &lock);
  if (!locked) {
    // The lock file lives in the log folder: when that folder has just vanished the line
    // is lost like any line whose file cannot be opened, but the lock itself is not
    // refused, so later lines may still be written once the folder is back.
    if (locked.kind() == ErrorKind::kNotFound) {
      folder_.reset();
    } else {
      mutexUsable_ = false;
    }
    return false;
  }
  std::unique_ptr<platform::WritableFile> file;
  PathInfo info;
  if (!openLog(&file, &info)) return false;
  // 3. Rotation check on the first line, then at most every interval.
  const int64_t nowMs = env.monotonicMillis();
  if (!rotationChecked_ || nowMs - lastRotationCheckMs_ >= options_.rotationCheckIntervalMs) {
    rotationChecked_ = true;
    lastRotationCheckMs_ = nowMs;
    if (info.size >= sizeLimit()) rotate(&file, &info);
  }
  // 4. One write: the mark when the log is empty (new, emptied, or left without it by a
  //    failed write), the header after a rotation, the line.
  completeLine(message);
  const NativeString line = formatLogLine(message);
  std::string bytes;
  bytes.reserve(2 + 2 * ((rotated_ ? header_.size() : 0) + line.size()));
  if (info.size == 0) bytes.assign(kUtf16LeBom, 2);
  if (rotated_) appendUtf16LeBytes(header_, &bytes);
  appendUtf16LeBytes(line, &bytes);
  if (!file->append(bytes)) return false;
  // Written: a close that fails now does not unwrite it, nor the header.
  rotated_ = false;
  return static_cast<bool>(file->close());
}

// Opens the log for appending (made when missing), never through a link: a link at its
// name goes and a fresh log takes its place. What is opened must be a regular file of
// ours, asked of the opened file itself.
// REQUIRES: mu_ and the lock file held.
bool LogTargetDefault::openLog(std::unique_ptr<platform::WritableFile>* file, PathInfo* info) {
  const std::string& name = options_.fileName;
  platform::Status status = folder_->openWritable(name, OpenMode::kAppend, kFileAccess, file, info);
  if (!status && folder_->entryInfo(name).type == PathType::kSymlink) {
    if (!folder_->removeFile(name)) return false;
    status = folder_->openWritable(name, OpenMode::kAppend, kFileAccess, file, info);
  }
  if (!status) {
    if (status.kind() == ErrorKind::kNotFound) folder_.reset();
    return false;
  }
  if (!isOurFile(*info)) return false;
  if (!foreignChecked_ && info->size > 0 && !replaceForeignFile(file, info)) return false;
  foreignChecked_ = true;
  return true;
}

// A log that does not start with a UTF-16 byte-order mark is not ours: it moves to the
// dated name of a rotated copy (unless that name is taken, when it is emptied instead)
// and a fresh log takes its place.
// REQUIRES: mu_ and the lock file held; *file is the log, not empty.
bool LogTargetDefault::replaceForeignFile(std::unique_ptr<platform::WritableFile>* file,
                                          PathInfo* info) {
  platform::Env& env = platform::env();
  const std::string& name = options_.fileName;
  std::string start;
  if (!folder_->readFile(name, &start, 2)) return false;
  if (start == kUtf16LeBom || start == kUtf16BeBom) return true;
  file->reset();
  const std::string aside = rotatedCopyPath(name, env.localTime(env.nowMicros()));
  const OpenMode fresh = folder_->rename(name, aside) ? OpenMode::kCreateNew : OpenMode::kTruncate;
  return folder_->openWritable(name, fresh, kFileAccess, file, info) && isOurFile(*info);
}

// Copy the log to its dated name, empty it, then clean up older copies. On success *file
// and *info are the emptied log.
// REQUIRES: mu_ and the lock file held.
void LogTargetDefault::rotate(std::unique_ptr<platform::WritableFile>* file, PathInfo* info) {
  platform::Env& env = platform::env();
  const std::string& name = options_.fileName;
  const std::string copy = rotatedCopyPath(name, env.localTime(env.nowMicros()));
  // A link at the name is never written through.
  if (folder_->entryInfo(copy).type == PathType::kSymlink && !folder_->removeFile(copy)) return;
  // A failed copy leaves the log as it is. So does a taken name (a rotation in the same
  // second, or twelve hours apart on the 12-hour clock), which the copy never replaces:
  // the log waits for the next check, which comes with another name.
  if (!folder_->copyFile(name, copy, kFileAccess)) return;
  // Emptied through an opening of its own. When that is refused the copy goes again, so
  // that the next rotation copies these lines only once.
  std::unique_ptr<platform::WritableFile> emptied;
  PathInfo emptiedInfo;
  if (!folder_->openWritable(name, OpenMode::kTruncate, kFileAccess, &emptied, &emptiedInfo)) {
    folder_->removeFile(copy);
    return;
  }
  *file = std::move(emptied);
  *info = emptiedInfo;
  rotated_ = true;
  if (!keepLogsRequested(*folder_)) cleanUpRotatedCopies(*folder_, name);
}

// Redact, cut, and escape the line breaks, so that one message is one line; add the time
// and the thread.
void LogTargetDefault::completeLine(LogMessage& message) {
  platform::Env& env = platform::env();
  message.level = redactMessage(message.text, message.level);
  message.timestamp = timestamps_.at(env.nowMicros());
  message.tag = escapeLineBreaks(std::move(message.tag));
  message.threadId = utf8ToUtf16(std::to_string(env.threadId()));
  cutMessage(message.text);
  message.text = escapeLineBreaks(std::move(message.text));
}

void LogTargetDefault::reportFolderNotPrivate() const {
  utilityLog(kLogError, kClassName, kFolderNotPrivate, utf8ToUtf16(logFolder_).c_str());
}

}  // namespace brume
