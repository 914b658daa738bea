/*
 * Walks a folder tree recursively and collects the relative paths of entries that are not
 * directories into a sorted set; an iteration error ends the walk.
 */
#include "support/file_tree.h"

#include <filesystem>

namespace testsupport {

std::set<std::string> filesUnder(const std::string& root) {
  namespace fs = std::filesystem;
  std::set<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_directory(error)) files.insert(fs::relative(it->path(), root).string());
  }
  return files;
}

}  // namespace testsupport
