#pragma once
// Reading log files back as UTF-8 lines (LogFileDecoder), for people: the whole file at
// once here, a file that is still being written in log_follower.h. The files come from a
// LogFileSource: this user's checked log folder, or a folder named by a path.
#include <cstdint>
#include <string>

#include "log/log_file_decoder.h"
#include "log/log_file_source.h"

namespace brume {

// Reads the log file |name| of |source| whole and hands its lines to |sink|; on a problem
// the lines before it have been handed over.
LogReadResult readLogFile(LogFileSource& source, const std::string& name, const LogLineSink& sink);
// The same for the file at |path|, wherever links take it.
LogReadResult readLogFile(const std::string& path, const LogLineSink& sink);

// Feeds the bytes of |name| from |offset| to its end, but no further than |end|, to
// |decoder|, which hands the completed lines to |sink|. *offset ends after the last byte
// read. Reads in pieces, so that a large file never sits in memory whole.
LogReadResult feedLogFileBytes(LogFileSource& source, const std::string& name, uint64_t* offset,
                               uint64_t end, LogFileDecoder& decoder, const LogLineSink& sink);

// The result for |decoder|'s problem in |path|.
LogReadResult logProblemResult(const std::string& path, const LogFileDecoder& decoder);

}  // namespace brume
