#pragma once
// What the kernel's own report (uname) says about the operating system: its bitness and
// the architecture code of the OS details (0 x86, 1 x64, 2 ARM64) from the machine name,
// its version numbers from the release.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::posix {

// 64 for a 64-bit kernel ("x86_64", "aarch64", "ppc64le", "riscv64", "s390x", ...), else 32.
int kernelBitness(const std::string& machine);
// 1 for x86_64, 2 for aarch64 (also spelled arm64), 0 for anything else.
int kernelArchitecture(const std::string& machine);
// The leading dotted numbers of a kernel release: "6.1.0-18-amd64" gives {6, 1, 0}; a
// number too large for 32 bits ends them.
std::vector<uint32_t> kernelReleaseNumbers(const std::string& release);

}  // namespace platform::posix
