#include "log/log_file_decoder.h"

#include "brumeutils/utf.h"
#include "log/log_line.h"

namespace brume {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

char16_t unitOf(unsigned char first, unsigned char second, bool bigEndian) {
  return bigEndian ? static_cast<char16_t>(first << 8 | second)
                   : static_cast<char16_t>(second << 8 | first);
}

}  // namespace

bool LogFileDecoder::feed(std::string_view bytes, const LogLineSink& sink) {
  if (problem_ != LogFileProblem::kNone) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    // 1. Two bytes: the one left over from the last piece, or two of this one.
    if (pendingByte_.empty() && at + 1 >= bytes.size()) {
      pendingByte_.assign(1, bytes[at]);
      ++offset_;
      return true;
    }
    const uint64_t unitOffset = pendingByte_.empty() ? offset_ : offset_ - 1;
    const unsigned char first =
        static_cast<unsigned char>(pendingByte_.empty() ? bytes[at++] : pendingByte_[0]);
    const unsigned char second = static_cast<unsigned char>(bytes[at++]);
    offset_ += pendingByte_.empty() ? 2 : 1;
    pendingByte_.clear();
    // 2. The first unit of a file is its byte-order mark.
    if (!markRead_) {
      const std::string mark{static_cast<char>(first), static_cast<char>(second)};
      if (mark != kUtf16LeBom && mark != kUtf16BeBom) {
        return fail(LogFileProblem::kNoByteOrderMark, 0);
      }
      bigEndian_ = mark == kUtf16BeBom;
      markRead_ = true;
      continue;
    }
    // 3. Every later unit is text.
    if (!takeUnit(unitOf(first, second, bigEndian_), unitOffset, sink)) return false;
  }
  return true;
}

bool LogFileDecoder::takeUnit(char16_t unit, uint64_t offset, const LogLineSink& sink) {
  if (highSurrogate_ != 0) {
    if (!isLowSurrogate(unit)) return fail(LogFileProblem::kInvalidUtf16, highSurrogateOffset_);
    const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) +
                               (static_cast<char32_t>(unit) - 0xDC00);
    highSurrogate_ = 0;
    appendUtf8(codePoint, line_);
    return true;
  }
  if (isLowSurrogate(unit)) return fail(LogFileProblem::kInvalidUtf16, offset);
  if (isHighSurrogate(unit)) {
    highSurrogate_ = unit;
    highSurrogateOffset_ = offset;
    return true;
  }
  if (unit == u'\n') {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    sink(line_);
    line_.clear();
    return true;
  }
  appendUtf8(unit, line_);
  return true;
}

bool LogFileDecoder::finish(const LogLineSink& sink) {
  if (problem_ != LogFileProblem::kNone) return false;
  if (!pendingByte_.empty()) return fail(LogFileProblem::kOddLength, offset_ - 1);
  if (highSurrogate_ != 0) return fail(LogFileProblem::kInvalidUtf16, highSurrogateOffset_);
  if (!line_.empty()) {
    if (line_.back() == '\r') line_.pop_back();
    sink(line_);
    line_.clear();
  }
  return true;
}

void LogFileDecoder::reset() { *this = LogFileDecoder(); }

bool LogFileDecoder::fail(LogFileProblem problem, uint64_t offset) {
  problem_ = problem;
  problemOffset_ = offset;
  return false;
}

std::string describeLogFileProblem(LogFileProblem problem, uint64_t offset) {
  const std::string at = std::to_string(offset);
  switch (problem) {
    case LogFileProblem::kNone:
      return "is readable";
    case LogFileProblem::kNoByteOrderMark:
      return "is not a log file: it does not start with a UTF-16 byte-order mark";
    case LogFileProblem::kOddLength:
      return "is damaged: it ends inside a UTF-16 code unit (a single byte at offset " + at + ")";
    case LogFileProblem::kInvalidUtf16:
      return "is damaged: invalid UTF-16 at byte offset " + at +
             " (a surrogate without its other half)";
  }
  return "is damaged";
}

}  // namespace brume
