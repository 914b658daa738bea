#pragma once
// Decimal text of numbers in the wide form. Plain digits, no grouping, a minus sign only
// for negative values; independent of the process locale.
#include <cstdint>

#include "brumeutils/strings.h"

namespace brume {

// Formats |value| as "%d" does. Always true; |out| is replaced.
bool intToNativeString(int32_t value, NativeString& out);
// Formats |value| in decimal (4294967295 gives "4294967295"). Always true; |out| is
// replaced.
bool numberToNativeString(int64_t value, NativeString& out);

}  // namespace brume
