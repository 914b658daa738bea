#include "util/base64.h"

#include <new>
#include <stdexcept>

#include "log/logger.h"

namespace {

constexpr char kTag[] = "Utilities";
constexpr char kInvalidArguments[] = "Invalid arguments to utilEncodeDataInBase64";
constexpr char kAllocationFailed[] = "Failed in memory allocation in utilEncodeDataInBase64";
constexpr char kEncodingFailed[] = "Failed in base64 encoding in utilEncodeDataInBase64";

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineCharacters = 76;
constexpr size_t kGroupsPerLine = kLineCharacters / 4;

// The characters the encoder writes for |n| bytes: four per started 3-byte group and a
// CR LF after every complete line of whole groups.
size_t requiredLength(size_t n) { return 4 * ((n + 2) / 3) + 2 * ((n / 3) / kGroupsPerLine); }

void encodeGroup(const uint8_t* in, char* out) {
  const uint32_t bits = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
  out[0] = kAlphabet[(bits >> 18) & 0x3F];
  out[1] = kAlphabet[(bits >> 12) & 0x3F];
  out[2] = kAlphabet[(bits >> 6) & 0x3F];
  out[3] = kAlphabet[bits & 0x3F];
}

// Writes the encoding of |n| bytes into |buffer|; returns the characters written, or
// std::nullopt (nothing written) when |capacity| is too small.
std::optional<size_t> encodeLines(const uint8_t* data, size_t n, char* buffer, size_t capacity) {
  if (capacity < requiredLength(n)) return std::nullopt;
  size_t written = 0;
  const size_t wholeGroups = n / 3;
  for (size_t group = 0; group < wholeGroups; ++group) {
    encodeGroup(data + 3 * group, buffer + written);
    written += 4;
    if ((group + 1) % kGroupsPerLine == 0) {
      buffer[written++] = '\r';
      buffer[written++] = '\n';
    }
  }
  const size_t rest = n % 3;
  if (rest != 0) {
    uint8_t last[3] = {0, 0, 0};
    for (size_t i = 0; i < rest; ++i) last[i] = data[3 * wholeGroups + i];
    encodeGroup(last, buffer + written);
    written += 4;
    buffer[written - 1] = '=';
    if (rest == 1) buffer[written - 2] = '=';
  }
  return written;
}

}  // namespace

std::optional<int32_t> utilBase64EncodedLength(size_t byteCount) {
  if (byteCount >= kBase64MaxInputCount) return std::nullopt;
  const int64_t n = static_cast<int64_t>(byteCount);
  int64_t r = (4 * n) / 3 + n % 3;
  const int64_t c = r / static_cast<int64_t>(kLineCharacters) + 1;
  const int64_t t = r % static_cast<int64_t>(kLineCharacters);
  if (t != 0 && t % 4 != 0) r += 4 - t % 4;
  return static_cast<int32_t>(r + 2 * c);
}

bool utilEncodeDataInBase64(const uint8_t* data, size_t count, String& out) {
  // 1. Refuse what cannot be encoded (also a count whose length has no 32-bit value).
  const std::optional<int32_t> length = utilBase64EncodedLength(count);
  if (data == nullptr || count == 0 || !length) {
    processLogger().warn(kTag, kInvalidArguments);
    return false;
  }
  // 2. A zero-filled buffer of the computed length plus one.
  String buffer;
  try {
    buffer.assign(static_cast<size_t>(*length) + 1, '\0');
  } catch (const std::exception&) {
    processLogger().warn(kTag, kAllocationFailed);
    return false;
  }
  // 3.-4. Whole groups in lines, then the partial group.
  const std::optional<size_t> written = encodeLines(data, count, &buffer[0], buffer.size() - 1);
  if (!written) {
    processLogger().warn(kTag, kEncodingFailed);
    return false;
  }
  // 5. Exactly the characters written.
  buffer.resize(*written);
  out = std::move(buffer);
  return true;
}
