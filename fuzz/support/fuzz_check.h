#pragma once
// A promise of the code under test that an input broke: FUZZ_CHECK prints what was
// promised and where, then aborts, so that libFuzzer keeps the input as a crash.
//
//   FUZZ_CHECK(answer != nullptr, "an answer is never null");

namespace fuzzsupport {

[[noreturn]] void failCheck(const char* promise, const char* file, int line);

}  // namespace fuzzsupport

#define FUZZ_CHECK(condition, promise) \
  ((condition) ? static_cast<void>(0) : ::fuzzsupport::failCheck(promise, __FILE__, __LINE__))
