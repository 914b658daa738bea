#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

void failCheck(const char* promise, const char* file, int line) {
  std::fprintf(stderr, "\n==== promise broken: %s (%s:%d)\n", promise, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzsupport
