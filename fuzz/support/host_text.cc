#include "host_text.h"

namespace fuzzsupport {
namespace {

constexpr char16_t kEscapedByte = 0xDC00;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the well-formed sequence at |bytes|[0] (surrogates allowed), with its
// length in *length; -1 when none starts there.
long decodeSequence(std::string_view bytes, size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t count;
  long minimum;
  long value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2, minimum = 0x80, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3, minimum = 0x800, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4, minimum = 0x10000, value = lead & 0x07;
  } else {
    return -1;
  }
  if (bytes.size() < count) return -1;
  for (size_t i = 1; i < count; ++i) {
    const unsigned char next = static_cast<unsigned char>(bytes[i]);
    if (!isContinuation(next)) return -1;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF) return -1;
  *length = count;
  return value;
}

}  // namespace

std::u16string hostText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[0]);
    size_t length = 1;
    const long value = byte < 0x80 ? byte : decodeSequence(bytes, &length);
    if (value < 0) {
      text += static_cast<char16_t>(kEscapedByte + byte);
    } else if (value < 0x10000) {
      text += static_cast<char16_t>(value);
    } else {
      text += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

}  // namespace fuzzsupport
