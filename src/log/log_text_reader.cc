#include "log/log_text_reader.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/env.h"

namespace brume {
namespace {

constexpr size_t kReadPieceBytes = 64 * 1024;
constexpr char kMissingReason[] = "does not exist";

LogReadResult unreadable(const std::string& path, const platform::Status& status) {
  return {LogReadStatus::kUnreadable, path,
          "cannot be read (error " + std::to_string(status.code()) + ")"};
}

}  // namespace

LogReadResult logProblemResult(const std::string& path, const LogFileDecoder& decoder) {
  return {LogReadStatus::kProblem, path,
          describeLogFileProblem(decoder.problem(), decoder.problemOffset())};
}

LogReadResult feedLogFileBytes(const std::string& path, uint64_t* offset, uint64_t end,
                               LogFileDecoder& decoder, const LogLineSink& sink) {
  std::unique_ptr<platform::RandomAccessFile> file;
  const platform::Status opened = platform::env().openRandomAccess(path, &file);
  if (opened.kind() == platform::ErrorKind::kNotFound) {
    return {LogReadStatus::kMissing, path, kMissingReason};
  }
  if (!opened) return unreadable(path, opened);
  std::string piece;
  while (*offset < end) {
    const uint64_t wanted = std::min<uint64_t>(kReadPieceBytes, end - *offset);
    const platform::Status read = file->read(*offset, static_cast<size_t>(wanted), &piece);
    if (!read) return unreadable(path, read);
    if (piece.empty()) break;  // the end of the file
    *offset += piece.size();
    if (!decoder.feed(piece, sink)) return logProblemResult(path, decoder);
  }
  return {LogReadStatus::kRead, path, ""};
}

LogReadResult readLogFile(const std::string& path, const LogLineSink& sink) {
  LogFileDecoder decoder;
  uint64_t offset = 0;
  LogReadResult result =
      feedLogFileBytes(path, &offset, std::numeric_limits<uint64_t>::max(), decoder, sink);
  if (result.ok() && !decoder.finish(sink)) return logProblemResult(path, decoder);
  return result;
}

}  // namespace brume
