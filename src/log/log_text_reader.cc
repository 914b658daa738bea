/*
 * Pulls a log file through a LogFileDecoder in bounded pieces, handing completed lines to the
 * caller's sink. Both readLogFile forms end in feedLogFileBytes, which keeps its position in the
 * caller's offset and never finishes the decoder, so a caller can feed further bytes later with
 * the same pair.
 */
#include "log/log_text_reader.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/path.h"

namespace brume {
namespace {

constexpr size_t kReadPieceBytes = 64 * 1024;

LogReadResult unreadable(const std::string& path, const platform::Status& status) {
  return {LogReadStatus::kUnreadable, path,
          "cannot be read (error " + std::to_string(status.code()) + ")"};
}

}  // namespace

LogReadResult logProblemResult(const std::string& path, const LogFileDecoder& decoder) {
  return {LogReadStatus::kProblem, path,
          describeLogFileProblem(decoder.problem(), decoder.problemOffset())};
}

LogReadResult feedLogFileBytes(LogFileSource& source, const std::string& name, uint64_t* offset,
                               uint64_t end, LogFileDecoder& decoder, const LogLineSink& sink) {
  std::unique_ptr<platform::RandomAccessFile> file;
  const LogReadResult opened = source.open(name, &file);
  if (!opened.ok()) return opened;
  const std::string& path = opened.path;
  std::string piece;
  while (*offset < end) {
    // With |end| at 100000 and full reads, the pieces are 65536 and 34464 bytes; with |end| at the
    // maximum, only an empty read stops the loop.
    const uint64_t wanted = std::min<uint64_t>(kReadPieceBytes, end - *offset);
    const platform::Status read = file->read(*offset, static_cast<size_t>(wanted), &piece);
    if (!read) return unreadable(path, read);
    if (piece.empty()) break;  // the end of the file
    *offset += piece.size();
    // *offset already counts the piece refused here; the message takes its position from the
    // decoder instead.
    if (!decoder.feed(piece, sink)) return logProblemResult(path, decoder);
  }
  return {LogReadStatus::kRead, path, ""};
}

LogReadResult readLogFile(LogFileSource& source, const std::string& name, const LogLineSink& sink) {
  LogFileDecoder decoder;
  uint64_t offset = 0;
  LogReadResult result =
      feedLogFileBytes(source, name, &offset, std::numeric_limits<uint64_t>::max(), decoder, sink);
  // Only after a successful read is the decoder finished, so a read error is returned unchanged.
  if (result.ok() && !decoder.finish(sink)) return logProblemResult(result.path, decoder);
  return result;
}

LogReadResult readLogFile(const std::string& path, const LogLineSink& sink) {
  const std::unique_ptr<LogFileSource> source = logFilesAt(platform::parentFolder(path));
  return readLogFile(*source, platform::fileName(path), sink);
}

}  // namespace brume
