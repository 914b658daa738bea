#pragma once
// LogFollower: reads a log file while it is written, the way `tail -F` follows a name.
// Each poll() hands over the lines completed since the last one:
// - what was appended is read from where the last poll stopped;
// - when the file target has rotated the log in between (copied it to a dated name beside
//   it, then emptied it), the rest of the old content is read from that copy, then the
//   emptied log from its start;
// - when the path names another file than before (the log was replaced, or it vanished
//   and came back), that file is read from its start;
// - while the path names no file, there is nothing to read.
// A line still being written (no line end yet) waits for a later poll, or for finish().
// Nothing is ever written, and no lock is taken: a reader must never hold up the writers.
// The files come from a LogFileSource (this user's checked log folder, or a folder named
// by a path). Used from one thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "log/log_file_decoder.h"
#include "log/log_text_reader.h"
#include "platform/env.h"

namespace brume {

class LogFollower {
 public:
  // Follows the file |fileName| of |source| from the start of the file it names at the
  // first poll. The rotated copies beside it now count as read.
  LogFollower(std::unique_ptr<LogFileSource> source, std::string fileName);
  // The same for the file at |path|, wherever links take it.
  explicit LogFollower(const std::string& path);

  // Hands over the new lines. A result that is not ok (kProblem, kUnreadable, kRefused) is
  // final: the file cannot be followed further. kMissing is never returned; see present().
  LogReadResult poll(const LogLineSink& sink);
  // Hands over the line that is still without its end.
  LogReadResult finish(const LogLineSink& sink);

  // Whether the path named a file at the last poll.
  bool present() const { return open_; }

 private:
  // A new file at the path: from its start.
  void startFile(const platform::PathInfo& info);
  // The end of the file read so far (|path|, for a problem): its last line, if it has no
  // line end.
  LogReadResult endFile(const std::string& path, const LogLineSink& sink);
  // Rotated copies that appeared since the last poll, oldest first; they count as read
  // from now on.
  std::vector<std::string> takeNewCopies();
  // Reads, from the new rotated copies, what the log held before it was emptied; with no
  // copies, only ends the file read so far.
  LogReadResult readRotatedRest(const std::vector<std::string>& copies, const LogLineSink& sink);

  const std::unique_ptr<LogFileSource> source_;
  const std::string fileName_;
  const std::string path_;
  std::vector<std::string> knownCopies_;  // names
  LogFileDecoder decoder_;
  bool open_ = false;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  uint64_t offset_ = 0;  // bytes of the file read so far
};

}  // namespace brume
