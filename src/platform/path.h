#pragma once
// Path texts in the platform's own form: the separator, what makes a path absolute, and
// how a path splits into its folder and its last element. Pure text: nothing here looks at
// a file. The backend's file defines them (posix/path_posix.cc; the build chooses it), so
// that no upper layer spells a separator or a root rule itself.
//
// The functions the upper layers need come for UTF-8 paths (std::string, as Env takes
// them) and, where text of the boundary is worked on, for UTF-16 ones (std::u16string).
#include <cstddef>
#include <string>

namespace platform {

// The separator that joinPath puts between two elements.
char pathSeparator();
// Whether |c| separates two elements of a path.
bool isPathSeparator(char c);
bool isPathSeparator(char16_t c);

// How many leading characters of |path| name its root, which taking elements away never
// removes; 0 for a relative path.
size_t pathRootLength(const std::string& path);
size_t pathRootLength(const std::u16string& path);
// Whether |path| names the same item whatever the working folder.
bool isAbsolutePath(const std::string& path);

// The first separator of |path| at or after |from|; std::string::npos when there is none.
size_t findPathSeparator(const std::string& path, size_t from);

// |folder|, a separator unless |folder| already ends with one, and |name|.
std::string joinPath(const std::string& folder, const std::string& name);
std::u16string joinPath(const std::u16string& folder, const std::u16string& name);

// Everything before the last separator of |path|, or the root itself when that separator
// belongs to it; "" when |path| holds no separator. A final separator counts as the end
// of an element: the parent of "<a>/<b>/" is "<a>/<b>".
std::string parentFolder(const std::string& path);
std::u16string parentFolder(const std::u16string& path);
// Everything after the last separator of |path|; the whole of |path| when it holds none.
std::string fileName(const std::string& path);

}  // namespace platform
