#include "log/log_follower.h"

#include <algorithm>
#include <limits>

#include "log/log_rotation.h"
#include "platform/path.h"

namespace brume {
namespace {

using platform::PathInfo;
using platform::PathType;

LogReadResult done(const std::string& path) { return {LogReadStatus::kRead, path, ""}; }

}  // namespace

LogFollower::LogFollower(std::unique_ptr<LogFileSource> source, std::string fileName)
    : source_(std::move(source)),
      fileName_(std::move(fileName)),
      path_(source_->pathOf(fileName_)),
      knownCopies_(source_->rotatedCopies(fileName_)) {}

LogFollower::LogFollower(const std::string& path)
    : LogFollower(logFilesAt(platform::parentFolder(path)), platform::fileName(path)) {}

LogReadResult LogFollower::poll(const LogLineSink& sink) {
  const PathInfo info = source_->info(fileName_);
  // 1. No file at the path: what was read of the last one is all there is of it. Something
  // else that the source refuses to read there (a link in this user's log folder) ends
  // the following.
  if (info.type != PathType::kFile) {
    if (info.type != PathType::kMissing) {
      std::unique_ptr<platform::RandomAccessFile> file;
      const LogReadResult opened = source_->open(fileName_, &file);
      if (opened.status == LogReadStatus::kRefused) return opened;
    }
    if (!open_) return done(path_);
    open_ = false;
    return endFile(path_, sink);
  }
  if (!open_ || info.device != device_ || info.inode != inode_) {
    // 2. Another file than before: the old one ends, the new one is read from its start.
    // Copies made meanwhile are not of the file that was read (a foreign file moved aside).
    if (open_) {
      const LogReadResult ended = endFile(path_, sink);
      if (!ended.ok()) return ended;
    }
    takeNewCopies();
    startFile(info);
  } else {
    // 3. The same file, emptied since: by a rotation when a new copy is larger than what
    // is left (a copy beside a log that is still full was made by a rotation that has not
    // emptied the log yet, or failed to: the log goes on), or by someone else.
    const std::vector<std::string> copies = takeNewCopies();
    const bool rotated = !copies.empty() && info.size < source_->info(copies[0]).size;
    if (rotated || info.size < offset_) {
      const LogReadResult rest =
          readRotatedRest(rotated ? copies : std::vector<std::string>(), sink);
      if (!rest.ok()) return rest;
      startFile(info);
    }
  }
  // 4. What was appended, up to the size seen now; later growth waits for the next poll.
  LogReadResult read = feedLogFileBytes(*source_, fileName_, &offset_, info.size, decoder_, sink);
  if (read.status == LogReadStatus::kMissing) return done(path_);  // gone meanwhile
  return read;
}

LogReadResult LogFollower::finish(const LogLineSink& sink) {
  return open_ ? endFile(path_, sink) : done(path_);
}

void LogFollower::startFile(const PathInfo& info) {
  open_ = true;
  device_ = info.device;
  inode_ = info.inode;
  offset_ = 0;
  decoder_.reset();
}

LogReadResult LogFollower::endFile(const std::string& path, const LogLineSink& sink) {
  if (!decoder_.finish(sink)) return logProblemResult(path, decoder_);
  decoder_.reset();
  return done(path);
}

std::vector<std::string> LogFollower::takeNewCopies() {
  std::vector<std::string> copies = source_->rotatedCopies(fileName_);
  std::vector<std::string> fresh;
  for (const std::string& copy : copies) {
    if (std::find(knownCopies_.begin(), knownCopies_.end(), copy) == knownCopies_.end()) {
      fresh.push_back(copy);
    }
  }
  knownCopies_ = std::move(copies);
  return fresh;
}

LogReadResult LogFollower::readRotatedRest(const std::vector<std::string>& copies,
                                           const LogLineSink& sink) {
  // The oldest new copy is the log as it was when it was emptied: its bytes past those
  // read already. A later one is a whole log of its own (two rotations since the last
  // poll).
  for (size_t i = 0; i < copies.size(); ++i) {
    uint64_t offset = i == 0 ? offset_ : 0;
    const LogReadResult read = feedLogFileBytes(
        *source_, copies[i], &offset, std::numeric_limits<uint64_t>::max(), decoder_, sink);
    if (read.status == LogReadStatus::kProblem || read.status == LogReadStatus::kUnreadable ||
        read.status == LogReadStatus::kRefused) {
      return read;
    }
    const LogReadResult ended = endFile(source_->pathOf(copies[i]), sink);
    if (!ended.ok()) return ended;
  }
  return copies.empty() ? endFile(path_, sink) : done(path_);
}

}  // namespace brume
