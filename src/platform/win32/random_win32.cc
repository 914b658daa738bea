#include "platform/win32/random_win32.h"

// <windows.h> first: <bcrypt.h> and <ntsecapi.h> need its types.
#include <windows.h>

#include <bcrypt.h>
#include <ntsecapi.h>

#include <algorithm>
#include <limits>
#include <random>

namespace platform::win32 {
namespace {

// One call fills at most a ULONG's worth.
constexpr size_t kMostBytesPerCall = std::numeric_limits<ULONG>::max();

bool fillWithBcrypt(unsigned char* out, size_t size) {
  while (size > 0) {
    const ULONG piece = static_cast<ULONG>(std::min(size, kMostBytesPerCall));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    out += piece;
    size -= piece;
  }
  return true;
}

bool fillWithRtlGenRandom(unsigned char* out, size_t size) {
  while (size > 0) {
    const ULONG piece = static_cast<ULONG>(std::min(size, kMostBytesPerCall));
    if (!::RtlGenRandom(out, piece)) return false;
    out += piece;
    size -= piece;
  }
  return true;
}

}  // namespace

void randomBytes(void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  if (fillWithBcrypt(out, size) || fillWithRtlGenRandom(out, size)) return;
  // Last resort, never expected: the library's nondeterministic source.
  std::random_device device;
  for (; size > 0; --size) *out++ = static_cast<unsigned char>(device());
}

}  // namespace platform::win32
