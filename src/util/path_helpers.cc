#include "util/path_helpers.h"

#include "log/logger.h"
#include "platform/env.h"

namespace {

constexpr char16_t kSeparator = u'/';
constexpr char16_t kTag[] = u"Utilities";
constexpr char16_t kRemoveFileSpecFailed[] = u"Failed to remove file spec error:%d";

// The path less its last element; the root keeps its separator. Reports whether that
// changed anything.
bool removeLastElement(NativeString& path) {
  const size_t last = path.rfind(kSeparator);
  NativeString result;
  if (last == NativeString::npos) {
    result.clear();
  } else if (last == 0) {
    result = path.substr(0, 1);
  } else {
    result = path.substr(0, last);
  }
  if (result == path) return false;
  path = std::move(result);
  return true;
}

void cutTrailingSeparators(NativeString& path) {
  while (!path.empty() && path.back() == kSeparator) path.pop_back();
}

}  // namespace

bool utilRemoveFileSpec(NativeString& path) {
  if (path.empty()) return false;
  NativeString copy = path;
  if (!removeLastElement(copy)) {
    processLogger().error(kTag, kRemoveFileSpecFailed,
                          platform::errorCodeFor(platform::ErrorKind::kInvalidArgument));
    return false;
  }
  path = std::move(copy);
  return true;
}

// Cut on the UTF-8 text itself: a separator is one byte in UTF-8, and a round trip
// through UTF-16 would change bytes that are not valid UTF-8.
bool removeDiscriminator(String& path) {
  while (!path.empty() && path.back() == static_cast<char>(kSeparator)) path.pop_back();
  return true;
}

bool getParentFolder(NativeString& path) {
  if (path.empty()) return false;
  NativeString copy = path;
  cutTrailingSeparators(copy);
  if (copy.empty() || !removeLastElement(copy)) return false;
  path = std::move(copy);
  return true;
}

bool appendPath(NativeString& base, const NativeString& element) {
  if (base.empty() || element.empty()) return false;
  NativeString result = base;
  cutTrailingSeparators(result);
  const size_t first = element.find_first_not_of(kSeparator);
  result += kSeparator;
  if (first != NativeString::npos) result += element.substr(first);
  base = std::move(result);
  return true;
}
