#pragma once
// Reading an input as parts: each part runs up to the next |separator| byte (not
// included), the last one to the end of the input.
#include <string_view>
#include <vector>

namespace fuzzsupport {

class InputReader {
 public:
  explicit InputReader(std::string_view input) : rest_(input) {}
  bool atEnd() const { return rest_.empty(); }
  // The next byte (0 at the end).
  unsigned char byte();
  // The bytes up to the next |separator| (consumed, not returned) or to the end.
  std::string_view part(char separator);

 private:
  std::string_view rest_;
};

// All parts of |input| split at |separator|; at most |maxParts|, the last holding the rest.
std::vector<std::string_view> splitParts(std::string_view input, char separator, size_t maxParts);

}  // namespace fuzzsupport
