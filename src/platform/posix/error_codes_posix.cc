// The error numbers that upper layers report without a failed call behind them.
#include <cerrno>

#include "platform/env.h"

namespace platform {

int errorCodeOutOfMemory() { return ENOMEM; }

int errorCodeValueTooLarge() { return EOVERFLOW; }

}  // namespace platform
