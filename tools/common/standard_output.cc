#include "standard_output.h"

#include <cerrno>
#include <cstring>

namespace toolcli {

bool flushOutput(std::ostream& out, std::ostream& err, const std::string& program) {
  errno = 0;
  out.flush();
  if (out.good()) return true;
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
