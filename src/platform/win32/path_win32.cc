// The Windows form of paths: "\" joins, "\" and "/" both separate, and a path's root is
// what PathCchSkipRoot skips: "C:\" (or "C:" alone, relative to that drive's working
// folder), "\\server\share\", "\" (the working drive's root), and after a "\\?\" or "\\.\"
// prefix a drive, "UNC\server\share\" or the device's first element. Absolute are the
// paths whose root names a drive or share whatever the working folder: "C:\...", UNC
// paths and prefixed ones.
#include "platform/path.h"

namespace platform {
namespace {

constexpr char kSeparator = '\\';
constexpr char kOtherSeparator = '/';

template <typename Char>
bool isSeparator(Char c) {
  return c == static_cast<Char>(kSeparator) || c == static_cast<Char>(kOtherSeparator);
}

template <typename Char>
bool isLetter(Char c) {
  return (c >= static_cast<Char>('A') && c <= static_cast<Char>('Z')) ||
         (c >= static_cast<Char>('a') && c <= static_cast<Char>('z'));
}

template <typename Char>
class RootReader {
 public:
  explicit RootReader(const std::basic_string<Char>& path) : path_(path) {}

  size_t length() const {
    if (separatorAt(0) && separatorAt(1)) {
      if (isDevicePrefix()) return afterDevicePrefix(4);
      return elementEnd(elementEnd(2));  // \\server\share\ .
    }
    if (driveAt(0)) return driveEnd(0);
    return separatorAt(0) ? 1 : 0;
  }

  bool isAbsolute() const {
    if (separatorAt(0) && separatorAt(1)) return true;
    return driveAt(0) && separatorAt(2);
  }

 private:
  bool separatorAt(size_t i) const { return i < path_.size() && isSeparator(path_[i]); }
  bool driveAt(size_t i) const {
    return i + 1 < path_.size() && isLetter(path_[i]) && path_[i + 1] == static_cast<Char>(':');
  }
  // A drive and the separator after it, when there is one.
  size_t driveEnd(size_t i) const { return separatorAt(i + 2) ? i + 3 : i + 2; }
  // The end of the element starting at |i|, with the separator after it.
  size_t elementEnd(size_t i) const {
    while (i < path_.size() && !isSeparator(path_[i])) ++i;
    return separatorAt(i) ? i + 1 : i;
  }
  // "\\?\" or "\\.\".
  bool isDevicePrefix() const {
    return path_.size() >= 4 &&
           (path_[2] == static_cast<Char>('?') || path_[2] == static_cast<Char>('.')) &&
           separatorAt(3);
  }
  bool uncAt(size_t i) const {
    if (i + 3 >= path_.size() || !separatorAt(i + 3)) return false;
    const char word[] = "UNC";
    for (size_t k = 0; k < 3; ++k) {
      const Char c = path_[i + k];
      if (c != static_cast<Char>(word[k]) && c != static_cast<Char>(word[k] - 'A' + 'a')) {
        return false;
      }
    }
    return true;
  }
  size_t afterDevicePrefix(size_t i) const {
    if (driveAt(i)) return driveEnd(i);
    if (uncAt(i)) return elementEnd(elementEnd(i + 4));
    return elementEnd(i);  // a volume or device name
  }

  const std::basic_string<Char>& path_;
};

template <typename Char>
size_t rootLength(const std::basic_string<Char>& path) {
  return RootReader<Char>(path).length();
}

template <typename Char>
size_t lastSeparator(const std::basic_string<Char>& path) {
  const Char separators[] = {static_cast<Char>(kSeparator), static_cast<Char>(kOtherSeparator), 0};
  return path.find_last_of(separators);
}

template <typename Char>
std::basic_string<Char> join(const std::basic_string<Char>& folder,
                             const std::basic_string<Char>& name) {
  std::basic_string<Char> path = folder;
  if (path.empty() || !isSeparator(path.back())) path += static_cast<Char>(kSeparator);
  return path + name;
}

template <typename Char>
std::basic_string<Char> parent(const std::basic_string<Char>& path) {
  const size_t last = lastSeparator(path);
  if (last == std::basic_string<Char>::npos) return std::basic_string<Char>();
  const size_t root = rootLength(path);
  return path.substr(0, last < root ? root : last);
}

}  // namespace

char pathSeparator() { return kSeparator; }
bool isPathSeparator(char c) { return isSeparator(c); }
bool isPathSeparator(char16_t c) { return isSeparator(c); }

size_t pathRootLength(const std::string& path) { return rootLength(path); }
size_t pathRootLength(const std::u16string& path) { return rootLength(path); }
bool isAbsolutePath(const std::string& path) { return RootReader<char>(path).isAbsolute(); }

size_t findPathSeparator(const std::string& path, size_t from) {
  return path.find_first_of("\\/", from);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  return join(folder, name);
}
std::u16string joinPath(const std::u16string& folder, const std::u16string& name) {
  return join(folder, name);
}

std::string parentFolder(const std::string& path) { return parent(path); }
std::u16string parentFolder(const std::u16string& path) { return parent(path); }

std::string fileName(const std::string& path) {
  const size_t last = lastSeparator(path);
  return last == std::string::npos ? path : path.substr(last + 1);
}

}  // namespace platform
