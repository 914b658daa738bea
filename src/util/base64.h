#pragma once
// Base64 of the utilities group (key material): the RFC 4648 alphabet with "=" padding,
// laid out in lines of 76 characters each followed by CR LF, as RFC 2045 does; the last
// line has no break. Failures go to the process logger with the tag "Utilities".
#include <cstddef>
#include <cstdint>
#include <optional>

#include "brumeutils/strings.h"

// Input counts from this one up have no output length that a signed 32-bit count holds.
constexpr size_t kBase64MaxInputCount = size_t{1} << 29;

// The buffer length the encoder is given for |byteCount| input bytes (without the final
// zero); it is at least the encoded length. std::nullopt when |byteCount| is
// kBase64MaxInputCount or more: callers must stay below it.
std::optional<int32_t> utilBase64EncodedLength(size_t byteCount);

// Encodes |count| bytes at |data| and replaces |out| with exactly the characters written,
// line breaks included. A null |data|, a |count| of 0 or one of kBase64MaxInputCount or
// more is refused; on failure |out| is left as it was.
bool utilEncodeDataInBase64(const uint8_t* data, size_t count, String& out);
