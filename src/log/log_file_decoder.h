#pragma once
// LogFileDecoder: the bytes of a log file, fed in pieces as they are read, as UTF-8 lines.
// A log file is UTF-16 behind its byte-order mark (FF FE little-endian, as the file target
// writes it; FE FF big-endian, which the file target also takes as its own, is read too)
// with lines ending in CR LF; a lone LF ends a line as well.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brume {

// Receives one line, UTF-8, without its line end.
using LogLineSink = std::function<void(const std::string& line)>;

enum class LogFileProblem {
  kNone,
  kNoByteOrderMark,  // foreign: the file starts with something else
  kOddLength,        // damaged: it ends inside a code unit
  kInvalidUtf16,     // damaged: a surrogate without its other half
};

class LogFileDecoder {
 public:
  // Decodes |bytes|, which follow those fed before, and hands every line they complete to
  // |sink|. False once a problem shows; the lines before it have been handed over, and
  // later calls do nothing but return false.
  bool feed(std::string_view bytes, const LogLineSink& sink);
  // The end of the file: hands over a last line that has no line end. False for a problem
  // (a byte or a high surrogate left over). An empty file has no lines and no problem.
  bool finish(const LogLineSink& sink);
  // Forgets everything fed: the next bytes start a file.
  void reset();

  LogFileProblem problem() const { return problem_; }
  // The offset in the file of the byte where the problem lies.
  uint64_t problemOffset() const { return problemOffset_; }

 private:
  bool fail(LogFileProblem problem, uint64_t offset);
  // REQUIRES: the byte-order mark has been read.
  bool takeUnit(char16_t unit, uint64_t offset, const LogLineSink& sink);

  LogFileProblem problem_ = LogFileProblem::kNone;
  uint64_t problemOffset_ = 0;
  uint64_t offset_ = 0;      // bytes taken so far, pendingByte_ included
  std::string pendingByte_;  // the first byte of a code unit (or of the mark) cut off
  bool markRead_ = false;
  bool bigEndian_ = false;
  char16_t highSurrogate_ = 0;  // waiting for its low half
  uint64_t highSurrogateOffset_ = 0;
  std::string line_;  // the line so far, UTF-8
};

// What is wrong with a file of |problem| at |offset|, as a clause that follows the file's
// name: "is not a log file: it does not start with a UTF-16 byte-order mark".
std::string describeLogFileProblem(LogFileProblem problem, uint64_t offset);

}  // namespace brume
