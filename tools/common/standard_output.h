#pragma once
// A tool's answers are its work: when they cannot all be written (a full disk, a closed
// pipe, >/dev/full), the tool says so and fails instead of exiting 0 with nothing shown.
#include <ostream>
#include <string>

namespace toolcli {

constexpr int kExitOutputFailed = 1;

// Flushes |out|; true when everything written to it so far has gone out. Otherwise prints
// "PROGRAM: cannot write standard output: REASON" on |err| (the first time only: a command
// that stops at the failure and the program's end both flush) and returns false.
bool flushOutput(std::ostream& out, std::ostream& err, const std::string& program);

// |status|, or kExitOutputFailed when flushOutput() fails.
int finishOutput(int status, std::ostream& out, std::ostream& err, const std::string& program);

// Keeps the reason (errno) of the first write to |out| that fails, for flushOutput(): a
// full buffer goes out on its own, long before the program's end, and a later flush can no
// longer learn why it failed. Writes pass through unchanged. |out| must outlive it; its own
// buffer is put back by the destructor. One per program, in main().
class OutputReasonKeeper {
 public:
  explicit OutputReasonKeeper(std::ostream& out);
  ~OutputReasonKeeper();
  OutputReasonKeeper(const OutputReasonKeeper&) = delete;
  OutputReasonKeeper& operator=(const OutputReasonKeeper&) = delete;

 private:
  class Buffer;
  std::ostream& out_;
  std::streambuf* original_;
  Buffer* buffer_;  // owned
};

}  // namespace toolcli
