#include "host/answer_ownership.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/boundary_text.h"

namespace {

constexpr NativeChar kEmptyAnswer[] = u"";
constexpr NativeChar kInvalidArguments[] = u"InvalidArguments";

// A malloc'ed, zero-terminated copy of |text|, or null when it cannot be allocated.
tavprefs_char* copyForHost(const NativeString& text) {
  const size_t units = text.size();
  if (units >= SIZE_MAX / sizeof(tavprefs_char)) return nullptr;
  auto* copy = static_cast<tavprefs_char*>(std::malloc((units + 1) * sizeof(tavprefs_char)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.c_str(), (units + 1) * sizeof(tavprefs_char));
  return copy;
}

}  // namespace

const tavprefs_char* staticEmptyAnswer() { return toBoundary(kEmptyAnswer); }

const tavprefs_char* invalidArgumentsAnswer() { return toBoundary(kInvalidArguments); }

unsigned char TAVPREFS_CALL releaseAnswer(void* text) {
  std::free(text);  // free(nullptr) does nothing
  return 1;
}

const tavprefs_char* handAnswerToHost(const MessageResult& result,
                                      HostReleaseFunction* releaseOut) {
  *releaseOut = nullptr;
  if (result.fixedAnswer != nullptr) return toBoundary(result.fixedAnswer);
  if (result.text.empty()) return staticEmptyAnswer();
  tavprefs_char* copy = copyForHost(result.text);
  if (copy == nullptr) return staticEmptyAnswer();
  *releaseOut = &releaseAnswer;
  return copy;
}
