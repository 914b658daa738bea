#include "input_parts.h"

namespace fuzzsupport {

unsigned char InputReader::byte() {
  if (rest_.empty()) return 0;
  const unsigned char value = static_cast<unsigned char>(rest_.front());
  rest_.remove_prefix(1);
  return value;
}

std::string_view InputReader::part(char separator) {
  const size_t end = rest_.find(separator);
  const std::string_view value = rest_.substr(0, end);
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  return value;
}

std::vector<std::string_view> splitParts(std::string_view input, char separator, size_t maxParts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    const size_t end = input.find(separator);
    if (end == std::string_view::npos) break;
    parts.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  parts.push_back(input);
  return parts;
}

}  // namespace fuzzsupport
