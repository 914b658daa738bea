// The POSIX form of paths: "/" is the only separator (a backslash is an ordinary
// character of a name), and a path starting with "/" is absolute, its root that "/".
#include "platform/path.h"

namespace platform {
namespace {

constexpr char kSeparator = '/';

template <typename Char>
bool isSeparator(Char c) {
  return c == static_cast<Char>(kSeparator);
}

template <typename Char>
size_t rootLength(const std::basic_string<Char>& path) {
  return !path.empty() && isSeparator(path[0]) ? 1 : 0;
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
  const size_t last = path.rfind(static_cast<Char>(kSeparator));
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
bool isAbsolutePath(const std::string& path) { return rootLength(path) > 0; }

size_t findPathSeparator(const std::string& path, size_t from) {
  return path.find(kSeparator, from);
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
  const size_t last = path.rfind(kSeparator);
  return last == std::string::npos ? path : path.substr(last + 1);
}

}  // namespace platform
