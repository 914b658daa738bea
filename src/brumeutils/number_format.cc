#include "brumeutils/number_format.h"

#include <string>

#include "brumeutils/wide_format.h"

namespace brume {

bool intToNativeString(int32_t value, NativeString& out) {
  out = formatWide(u"%d", static_cast<int>(value));
  return true;
}

bool numberToNativeString(int64_t value, NativeString& out) {
  // std::to_string ignores the locale; its output is ASCII, so widening is exact.
  const std::string digits = std::to_string(value);
  out.assign(digits.begin(), digits.end());
  return true;
}

}  // namespace brume
