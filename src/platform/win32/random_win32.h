#pragma once
// Random bytes from the system's generator. Private to src/platform/win32/.
#include <cstddef>

namespace platform::win32 {

// Fills all |size| bytes of |buffer|: from BCryptGenRandom (the system-preferred
// generator), where that fails from RtlGenRandom, and as the last resort from the C++
// library's nondeterministic source, as the Linux backend falls back from getrandom.
void randomBytes(void* buffer, size_t size);

}  // namespace platform::win32
