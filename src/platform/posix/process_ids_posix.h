#pragma once
// The ids of the calling process and thread, asked of the kernel once and then kept: a
// log line needs both. A forked child forgets them (pthread_atfork), so it reports its
// own.
#include <cstdint>

namespace platform {
namespace posix {

uint32_t currentProcessId();
uint64_t currentThreadId();

}  // namespace posix
}  // namespace platform
