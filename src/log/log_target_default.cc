#include "log/log_target_default.h"

#include <memory>

#include "brumeutils/utf.h"
#include "log/log_header.h"
#include "log/log_level_markers.h"
#include "log/log_line.h"
#include "log/log_machine_summary.h"
#include "log/log_redaction.h"
#include "log/log_rotation.h"
#include "platform/env.h"

namespace brume {
namespace {

using platform::ErrorKind;
using platform::PathInfo;
using platform::PathType;

constexpr char kLockSuffix[] = ".lock";
// The log folder and the folders above it that we make: the owner only.
constexpr uint32_t kOwnerOnlyFolderMode = 0700;
// A message is cut to this many characters before its line is built.
constexpr size_t kMaxLineMessageLength = 4095;

std::string withFinalSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Makes |folder| and its missing parents (the temporary folder itself may be missing).
bool makeFolderPath(const std::string& folder) {
  platform::Env& env = platform::env();
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string prefix = folder.substr(0, at);
    if (!prefix.empty() && env.pathInfo(prefix).type == PathType::kMissing) {
      platform::Status status = env.createDirectory(prefix, kOwnerOnlyFolderMode);
      if (!status && status.kind() != ErrorKind::kAlreadyExists) return false;
    }
    if (at == std::string::npos) break;
  }
  return true;
}

// A real folder (not a link) of the current user.
bool isOurFolder(const std::string& path) {
  const PathInfo info = platform::env().pathInfo(path);
  return info.type == PathType::kDirectory && info.ownerId == platform::env().userId();
}

NativeString cutMessage(const NativeString& text) {
  if (text.size() <= kMaxLineMessageLength) return text;
  const std::u16string_view head(text.data(), kMaxLineMessageLength);
  return NativeString(head.substr(0, utf16CompletePrefix(head)));
}

}  // namespace

LogTargetDefault::LogTargetDefault(LogTargetOptions options)
    : options_(std::move(options)),
      tempFolder_(withFinalSlash(options_.tempFolder.empty() ? platform::env().tempFolder()
                                                             : options_.tempFolder)),
      level_(levelFromMarkerFiles(options_.level, tempFolder_, options_.fileName)),
      header_(logHeaderText(summarizeMachine())) {
  locationSettled_ = settleLocation();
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

// Folder = temporary folder + "Quillane/Pexa", every folder we make owner-only.
bool LogTargetDefault::settleLocation() {
  logFolder_ = tempFolder_ + options_.logSubFolder;
  while (logFolder_.size() > 1 && logFolder_.back() == '/') logFolder_.pop_back();
  logPath_ = logFolder_ + "/" + options_.fileName;
  lockPath_ = logPath_ + kLockSuffix;
  if (!makeFolderPath(tempFolder_)) return false;
  platform::Env& env = platform::env();
  std::string folder = tempFolder_;
  size_t start = 0;
  const std::string& sub = options_.logSubFolder;
  while (start < sub.size()) {
    size_t end = sub.find('/', start);
    if (end == std::string::npos) end = sub.size();
    if (end > start) {
      folder += sub.substr(start, end - start);
      if (env.pathInfo(folder).type == PathType::kMissing) {
        platform::Status status = env.createDirectory(folder, kOwnerOnlyFolderMode);
        if (!status && status.kind() != ErrorKind::kAlreadyExists) return false;
      }
      if (!isOurFolder(folder)) return false;
      ownedFolders_.push_back(folder);
      folder += "/";
    }
    start = end + 1;
  }
  return true;
}

bool LogTargetDefault::foldersStillOurs() {
  for (const std::string& folder : ownedFolders_) {
    if (!isOurFolder(folder)) return false;
  }
  return true;
}

void LogTargetDefault::write(const LogMessage& message) {
  std::lock_guard<std::mutex> hold(mu_);
  platform::Env& env = platform::env();
  // 1. Only lines at or above the level, and only while the lock can be had.
  if (message.level < level_ || !mutexUsable_) return;
  if (!locationSettled_ || !foldersStillOurs()) {
    lastOpenSucceeded_ = false;
    return;
  }
  // 2. Every line is written under the lock that all processes share.
  std::unique_ptr<platform::FileLock> lock;
  const platform::Status locked = env.lockFile(lockPath_, options_.lockTimeoutMs, &lock);
  if (!locked) {
    // The lock file lives in the log folder: when that folder has just vanished the line
    // is lost like any line whose file cannot be opened, but the lock itself is not
    // refused, so later lines may still be written once the folder is back.
    if (locked.kind() == ErrorKind::kNotFound) {
      lastOpenSucceeded_ = false;
    } else {
      mutexUsable_ = false;
    }
    return;
  }
  lastOpenSucceeded_ = prepareFile();
  if (!lastOpenSucceeded_) return;
  // 3. Rotation check on the first line, then at most every interval.
  if (!rotationChecked_ ||
      env.monotonicMillis() - lastRotationCheckMs_ >= options_.rotationCheckIntervalMs) {
    checkRotation();
  }
  // 4. Redact, build the line, header first after a rotation.
  NativeString text = cutMessage(message.text);
  LogLineFields fields;
  fields.level = redactMessage(text, message.level);
  fields.timestamp = logTimestamp(env.nowMicros());
  fields.processId = message.processId;
  fields.component = message.component;
  fields.module = message.module;
  fields.tag = message.tag;
  fields.field1 = message.field1;
  fields.field2 = message.field2;
  fields.threadId = utf8ToUtf16(std::to_string(env.threadId()));
  fields.message = std::move(text);
  std::string bytes = rotated_ ? utf16LeBytes(header_) : std::string();
  bytes += utf16LeBytes(formatLogLine(fields));
  if (appendToLog(bytes)) {
    rotated_ = false;
  } else {
    lastOpenSucceeded_ = false;
  }
}

// REQUIRES: mu_ and the lock file held.
bool LogTargetDefault::prepareFile() {
  platform::Env& env = platform::env();
  PathInfo info = env.pathInfo(logPath_);
  // Never write through a link: the link goes, a fresh file takes its place.
  if (info.type == PathType::kSymlink) {
    if (!env.removeFile(logPath_)) return false;
    info = env.pathInfo(logPath_);
  }
  if (info.type == PathType::kFile) {
    if (info.ownerId != env.userId()) return false;
    if (!foreignChecked_) {
      if (!replaceForeignFile()) return false;
      foreignChecked_ = true;
      info = env.pathInfo(logPath_);
    }
  }
  if (info.type == PathType::kMissing) return makeFreshLog(false);
  return info.type == PathType::kFile;
}

// A file that does not start with a UTF-16 byte-order mark is not ours: it moves to the
// dated name of a rotated copy (unless that name is taken) and a fresh log replaces it.
// REQUIRES: mu_ and the lock file held.
bool LogTargetDefault::replaceForeignFile() {
  platform::Env& env = platform::env();
  std::string start;
  if (!env.readFile(logPath_, &start, 2)) return false;
  if (start == kUtf16LeBom || start == kUtf16BeBom) return true;
  // An empty file (the remains of an interrupted creation) only lacks its mark.
  if (start.empty()) return makeFreshLog(true);
  const std::string aside = rotatedCopyPath(logPath_, env.localTime(env.nowMicros()));
  if (!env.exists(aside) && env.rename(logPath_, aside)) return makeFreshLog(false);
  return makeFreshLog(true);
}

// Creates the log (or empties it when |truncate|) holding only the byte-order mark.
bool LogTargetDefault::makeFreshLog(bool truncate) {
  std::unique_ptr<platform::WritableFile> file;
  const platform::OpenMode mode =
      truncate ? platform::OpenMode::kTruncate : platform::OpenMode::kCreateNew;
  if (!platform::env().openWritable(logPath_, mode, &file)) return false;
  return file->append(std::string(kUtf16LeBom, 2)) && file->close();
}

// REQUIRES: mu_ and the lock file held.
void LogTargetDefault::checkRotation() {
  platform::Env& env = platform::env();
  const PathInfo info = env.pathInfo(logPath_);
  if (info.type != PathType::kFile) return;
  rotationChecked_ = true;
  lastRotationCheckMs_ = env.monotonicMillis();
  if (info.size >= sizeLimit()) rotate();
}

// Copy the log to its dated name, empty it, then clean up older copies.
// REQUIRES: mu_ and the lock file held.
void LogTargetDefault::rotate() {
  platform::Env& env = platform::env();
  const std::string copy = rotatedCopyPath(logPath_, env.localTime(env.nowMicros()));
  const PathInfo copyInfo = env.pathInfo(copy);
  // A link at the name is never written through.
  if (copyInfo.type == PathType::kSymlink && !env.removeFile(copy)) return;
  // The name is taken (a rotation in the same second, or twelve hours apart on the
  // 12-hour clock): copying over it would lose that copy, so the log waits for the next
  // check, which comes with another name.
  if (copyInfo.type != PathType::kSymlink && copyInfo.type != PathType::kMissing) return;
  // A failed copy leaves the log as it is.
  if (!env.copyFile(logPath_, copy)) return;
  // The emptied log keeps its byte-order mark, so that the next opener knows it as ours.
  if (!makeFreshLog(true)) return;
  rotated_ = true;
  if (!keepLogsRequested(logFolder_)) cleanUpRotatedCopies(logFolder_, options_.fileName);
}

// REQUIRES: mu_ and the lock file held; prepareFile() succeeded.
bool LogTargetDefault::appendToLog(const std::string& bytes) {
  std::unique_ptr<platform::WritableFile> file;
  if (!platform::env().openWritable(logPath_, platform::OpenMode::kAppendExisting, &file)) {
    return false;
  }
  const bool appended = static_cast<bool>(file->append(bytes));
  return file->close() && appended;
}

}  // namespace brume
