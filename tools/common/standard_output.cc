#include "standard_output.h"

#include <cerrno>
#include <cstring>
#include <ios>

namespace toolcli {
namespace {

// Marks a stream whose failure has been reported, so that it is reported once.
int reportedSlot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

bool flushOutput(std::ostream& out, std::ostream& err, const std::string& program) {
  errno = 0;
  out.flush();
  if (out.good()) return true;
  long& reported = out.iword(reportedSlot());
  if (reported != 0) return false;
  reported = 1;
  const int reason = errno;
  err << program << ": cannot write standard output";
  if (reason != 0) err << ": " << std::strerror(reason);
  err << "\n";
  err.flush();
  return false;
}

int finishOutput(int status, std::ostream& out, std::ostream& err, const std::string& program) {
  return flushOutput(out, err, program) ? status : kExitOutputFailed;
}

}  // namespace toolcli
