// Windows: a folder and a sparse file of 300 MB can be put in a file's place; a FIFO or a
// link to an endless device cannot (named pipes live only under \\.\pipe\, devices have no
// place in a folder), so the tests of those are POSIX-only and a call for one fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/not_a_file.h"

namespace testsupport {

void putInPlace(const std::string& path, NotAFile what) {
  namespace fs = std::filesystem;
  const fs::path place = fs::u8path(path);
  std::error_code error;
  fs::remove(place, error);
  bool made = false;
  switch (what) {
    case NotAFile::kFifo:
    case NotAFile::kZeroLink:
      ADD_FAILURE() << "Windows has no FIFO or device link to put at " << path;
      return;
    case NotAFile::kFolder:
      made = fs::create_directory(place, error);
      break;
    case NotAFile::kSparseHuge:
      std::ofstream(place, std::ios::binary).close();
      fs::resize_file(place, kSparseHugeBytes, error);
      made = !error;
      break;
  }
  if (!made) ADD_FAILURE() << "cannot put a stand-in file at " << path;
}

bool returnsWithoutAWriter(const std::string& /*fifoPath: no FIFO here*/,
                           const std::function<void()>& call) {
  call();
  return true;
}

}  // namespace testsupport
