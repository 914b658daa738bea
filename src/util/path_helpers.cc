#include "util/path_helpers.h"

#include "log/logger.h"
#include "platform/env.h"
#include "platform/path.h"

namespace {

constexpr char16_t kTag[] = u"Utilities";
constexpr char16_t kRemoveFileSpecFailed[] = u"Failed to remove file spec error:%d";

// The path less its last element; the root keeps its separator. Reports whether that
// changed anything.
bool removeLastElement(NativeString& path) {
  NativeString result = platform::parentFolder(path);
  if (result == path) return false;
  path = std::move(result);
  return true;
}

void cutTrailingSeparators(NativeString& path) {
  while (!path.empty() && platform::isPathSeparator(path.back())) path.pop_back();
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
  while (!path.empty() && platform::isPathSeparator(path.back())) path.pop_back();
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
  size_t first = 0;
  while (first < element.size() && platform::isPathSeparator(element[first])) ++first;
  result += static_cast<char16_t>(platform::pathSeparator());
  result += element.substr(first);
  base = std::move(result);
  return true;
}
