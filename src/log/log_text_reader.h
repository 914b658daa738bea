#pragma once
// Reading log files back as UTF-8 lines (LogFileDecoder), for people: the whole file at
// once here, a file that is still being written in log_follower.h.
#include <cstdint>
#include <string>

#include "log/log_file_decoder.h"

namespace brume {

enum class LogReadStatus {
  kRead,
  kMissing,     // no file at the path
  kUnreadable,  // it cannot be opened or read
  kProblem,     // foreign or damaged (LogFileProblem)
};

struct LogReadResult {
  LogReadStatus status = LogReadStatus::kRead;
  std::string path;    // the file the status is about
  std::string reason;  // a clause that follows the path, e.g. "is damaged: ..."
  bool ok() const { return status == LogReadStatus::kRead; }
  // "<path> <reason>".
  std::string message() const { return path + " " + reason; }
};

// Reads the log file |path| whole and hands its lines to |sink|; on a problem the lines
// before it have been handed over.
LogReadResult readLogFile(const std::string& path, const LogLineSink& sink);

// Feeds the bytes of |path| from |offset| to its end, but no further than |end|, to
// |decoder|, which hands the completed lines to |sink|. *offset ends after the last byte
// read. Reads in pieces, so that a large file never sits in memory whole.
LogReadResult feedLogFileBytes(const std::string& path, uint64_t* offset, uint64_t end,
                               LogFileDecoder& decoder, const LogLineSink& sink);

// The result for |decoder|'s problem in |path|.
LogReadResult logProblemResult(const std::string& path, const LogFileDecoder& decoder);

}  // namespace brume
