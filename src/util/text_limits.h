#pragma once
// The largest text the extension takes from its callers in one piece: a request body from
// the host, a value for the vault. Anything larger is refused before it is parsed or
// converted, so that no request makes the host's process (32 bits on Windows) hold copies
// of a huge text.
#include <cstdint>

constexpr uint64_t kLargestTextBytes = 16ull * 1024 * 1024;  // 16 MiB
