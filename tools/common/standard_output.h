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

}  // namespace toolcli
