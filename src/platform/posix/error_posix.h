#pragma once
// The one place where an errno value becomes a Status of the platform layer.
#include "platform/env.h"

namespace platform::posix {

// The ErrorKind that upper layers decide on for |errorNumber|; the number itself is kept
// as the Status code.
Status posixError(int errorNumber);

// The errno value the POSIX backend reports for |kind| (used when a failure is made up,
// e.g. by the fault-injecting wrapper).
int errorNumberFor(ErrorKind kind);

}  // namespace platform::posix
