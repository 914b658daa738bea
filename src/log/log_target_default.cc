#include "log/log_target_default.h"

#include <memory>

#include "brumeutils/utf.h"
#include "brumeutils/utility_log_sink.h"
#include "log/control_escapes.h"
#include "log/log_folder.h"
#include "log/log_header.h"
#include "log/log_level_markers.h"
#include "log/log_machine_summary.h"
#include "log/log_redaction.h"
#include "log/log_rotation.h"
#include "platform/env.h"
#include "platform/path.h"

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
// Room kept for the next line: a line of the longest message with its header and fields.
constexpr size_t kKeptLineBytes = 64 * 1024;
// To the host's log, when the log folder is ours but others may enter it.
constexpr char16_t kClassName[] = u"LogTargetDefault";
constexpr char16_t kFolderNotPrivate[] =
    u"The log folder %s is open to other users and cannot be made private: nothing is "
    u"written to it.";

std::string withFinalSeparator(std::string folder) {
  if (folder.empty() || !platform::isPathSeparator(folder.back())) {
    folder += platform::pathSeparator();
  }
  return folder;
}

// Never between the two halves of a surrogate pair.
void cutMessage(NativeString& text) {
  if (text.size() <= kMaxLineMessageLength) return;
  text.resize(kMaxLineMessageLength);
  text.resize(utf16CompletePrefix(text));
}

// Gives the kept lock back when a line is done, whatever way it ended; the file stays open.
class LockHold {
 public:
  explicit LockHold(std::unique_ptr<platform::FileLock>& lock) : lock_(lock) {}
  ~LockHold() {
    if (lock_) lock_->unlock();
  }
  LockHold(const LockHold&) = delete;
  LockHold& operator=(const LockHold&) = delete;

 private:
  std::unique_ptr<platform::FileLock>& lock_;
};

bool isOurFile(const PathInfo& info) {
  return info.type == PathType::kFile && platform::env().ownedByCurrentUser(info);
}

}  // namespace

LogTargetDefault::LogTargetDefault(LogTargetOptions options)
    : options_(std::move(options)),
      tempFolder_(withFinalSeparator(options_.tempFolder.empty() ? platform::env().tempFolder()
                                                                 : options_.tempFolder)),
      level_(levelFromMarkerFiles(options_.level, tempFolder_, options_.fileName)),
      header_(logHeaderText(summarizeMachine())),
      logFolder_(logFolderPath(tempFolder_, options_.logSubFolder)),
      logPath_(platform::joinPath(logFolder_, options_.fileName)),
      lockName_(options_.fileName + kLockSuffix),
      lockPath_(platform::joinPath(logFolder_, lockName_)) {
  // Folder = temporary folder + "Quillane/Pexa", every folder we make owner-only.
  const LogFolderResult opened =
      openLogFolder(tempFolder_, options_.logSubFolder, LogFolderUse::kCreate, &folder_);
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
        openLogFolder(tempFolder_, options_.logSubFolder, LogFolderUse::kWriteExisting, &folder_);
    *folderNotPrivate = opened == LogFolderResult::kNotPrivate;
    if (opened != LogFolderResult::kOpened) return false;
  }
  // 2. Every line is written under the lock that all processes share. The rotation check
  //    (step 3) is due on the first line, then at most every interval.
  const int64_t nowMs = env.monotonicMillis();
  const bool rotationDue =
      !rotationChecked_ || nowMs - lastRotationCheckMs_ >= options_.rotationCheckIntervalMs;
  const platform::Status locked = takeLock(rotationDue);
  if (!locked) {
    // The lock file lives in the log folder: when that folder has just vanished the line
    // is lost like any line whose file cannot be opened, but the lock itself is not
    // refused, so later lines may still be written once the folder is back.
    if (locked.kind() == ErrorKind::kNotFound) {
      folder_.reset();
      log_.reset();
    } else {
      mutexUsable_ = false;
    }
    return false;
  }
  const LockHold hold(lock_);
  std::unique_ptr<platform::WritableFile>& file = log_;
  // The kept log, asked through itself, and at its name with the rotation check.
  PathInfo info;
  if (!keptLogStillThere(rotationDue, &info) && !openLog(&file, &info)) return false;
  // 3. The rotation check: a file at its size limit is rotated before the line goes in.
  if (rotationDue) {
    rotationChecked_ = true;
    lastRotationCheckMs_ = nowMs;
    if (info.size >= sizeLimit()) rotate(&file, &info);
  }
  // 4. One write: the mark when the log is empty (new, emptied, or left without it by a
  //    failed write), the header after a rotation, the line.
  completeLine(message);
  std::string& bytes = lineBytes_;
  bytes.clear();
  if (info.size == 0) bytes.assign(kUtf16LeBom, 2);
  if (rotated_) appendUtf16LeBytes(header_, &bytes);
  appendLogLineUtf16Le(message, &bytes);
  const bool written = static_cast<bool>(file->append(bytes));
  // A rare long line does not keep its room for the writer's life.
  if (bytes.capacity() > kKeptLineBytes) std::string().swap(bytes);
  if (!written) {
    file.reset();  // opened afresh for the next line
    return false;
  }
  rotated_ = false;
  return true;
}

// The lock of all processes, taken through the lock file kept open since an earlier line
// while it is fit for it: opened by this process and, checked with each rotation check
// (|checkName|), still the file at the lock's name (a lock file deleted and made anew by
// another process is the one the others take). Otherwise the file is opened afresh.
// REQUIRES: mu_ held; folder_ set.
platform::Status LogTargetDefault::takeLock(bool checkName) {
  if (lock_ && checkName) {
    const PathInfo now = folder_->entryInfo(lockName_);
    const PathInfo opened = lock_->info();
    if (now.type != PathType::kFile || now.device != opened.device || now.inode != opened.inode) {
      lock_.reset();
    }
  }
  if (lock_) {
    const platform::Status relocked = lock_->relock(options_.lockTimeoutMs);
    if (relocked || relocked.kind() == ErrorKind::kTimedOut) return relocked;
    lock_.reset();  // inherited from the parent process, or not to be taken again
  }
  return folder_->lockFile(lockName_, options_.lockTimeoutMs, kFileAccess, &lock_);
}

// The log kept open since an earlier line, while it is still the log, regular and ours.
// What can happen to it between two lines, and how it is seen:
// - deleted (by hand, by a clean-up of the temporary folder, or to put a link in its
//   place) or replaced by another file renamed over its name: the kept file has no name
//   left, which a look through the kept file itself tells (fstat, no path looked up);
// - rotated by another process of ours: copied, then emptied in place, so it stays the
//   file at the name; the kept file writes at its end (it appends), after the other's
//   lines, and its size tells when it is empty and needs its mark;
// - renamed away (or linked elsewhere and unlinked here) with a new log made at the name:
//   the kept file still has a name, so only the name tells. It is asked with every
//   rotation check (on the first line, then at most every interval, 900 ms). Until then
//   lines go on at the end of the renamed file, which stays a file of ours in our folder:
//   none is lost, none lands elsewhere, nothing of the new log is overwritten. Our own
//   writers never rename the log (they copy and empty it); only a foreign tool does.
// The name is not asked on every line because its look is a path lookup in the kernel,
// which on a busy machine costs about as much as the line's write. *info then describes
// the kept file as it is now.
// REQUIRES: mu_ and the lock file held.
bool LogTargetDefault::keptLogStillThere(bool askName, PathInfo* info) {
  if (!log_) return false;
  const PathInfo now = log_->info();
  bool still = isOurFile(now) && now.links > 0;
  if (still && askName) {
    const PathInfo named = folder_->entryInfo(options_.fileName);
    still = named.type == PathType::kFile && named.device == now.device && named.inode == now.inode;
  }
  if (!still) {
    log_.reset();
    return false;
  }
  *info = now;
  return true;
}

// Opens the log for appending (made when missing), never through a link: a link at its
// name goes and a fresh log takes its place. What is opened must be a regular file of
// ours, asked of the opened file itself.
// REQUIRES: mu_ and the lock file held.
bool LogTargetDefault::openLog(std::unique_ptr<platform::WritableFile>* file, PathInfo* info) {
  const std::string& name = options_.fileName;
  file->reset();
  platform::Status status = folder_->openWritable(name, OpenMode::kAppend, kFileAccess, file, info);
  if (!status && folder_->entryInfo(name).type == PathType::kSymlink) {
    if (!folder_->removeFile(name)) return false;
    status = folder_->openWritable(name, OpenMode::kAppend, kFileAccess, file, info);
  }
  if (!status) {
    if (status.kind() == ErrorKind::kNotFound) {
      folder_.reset();
      lock_.reset();
    }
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
  if (!folder_->openWritable(name, fresh, kFileAccess, file, info) || !isOurFile(*info)) {
    return false;
  }
  keepAppending(file, info);
  return true;
}

// The log kept for the next lines is written at its end, whatever another process wrote
// there meanwhile: a file made or emptied is opened again for appending, since its own
// opening writes at its own offset and would overwrite the lines others append after it.
// When that opening fails, the one made is kept.
// REQUIRES: mu_ and the lock file held; *file is the log just made or emptied.
void LogTargetDefault::keepAppending(std::unique_ptr<platform::WritableFile>* file,
                                     PathInfo* info) {
  std::unique_ptr<platform::WritableFile> appending;
  PathInfo appendingInfo;
  if (!folder_->openWritable(options_.fileName, OpenMode::kAppendExisting, kFileAccess, &appending,
                             &appendingInfo) ||
      appendingInfo.device != info->device || appendingInfo.inode != info->inode) {
    return;
  }
  (*file)->close();
  *file = std::move(appending);
  *info = appendingInfo;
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
  // The lines so far are in the copy: a failed close of the full log loses none of them.
  if (*file) (*file)->close();
  *file = std::move(emptied);
  *info = emptiedInfo;
  keepAppending(file, info);
  rotated_ = true;
  if (!keepLogsRequested(*folder_)) cleanUpRotatedCopies(*folder_, name);
}

// Redact, cut, and escape the control characters, so that one message is one line and
// shows as what it holds; add the time and the thread.
void LogTargetDefault::completeLine(LogMessage& message) {
  platform::Env& env = platform::env();
  if (!message.redacted) message.level = redactMessage(message.text, message.level);
  timestamps_.assign(env.nowMicros(), &message.timestamp);
  escapeControlCharactersInPlace(message.tag);
  assignDecimalField(env.threadId(), &message.threadId, &message.threadIdValue);
  cutMessage(message.text);
  escapeControlCharactersInPlace(message.text);
}

void LogTargetDefault::reportFolderNotPrivate() const {
  utilityLog(kLogError, kClassName, kFolderNotPrivate, utf8ToUtf16(logFolder_).c_str());
}

}  // namespace brume
