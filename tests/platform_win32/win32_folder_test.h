#pragma once
// The fixture of the Win32 backend's tests: a folder of the test's own in the temporary
// folder (GetTempPathW, which under wine lies in the build folder's own prefix), removed
// with everything in it afterwards, and the file half of the Env to test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "file_env_under_test.h"

namespace platform::win32 {

class Win32FolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  FileEnvUnderTest& env() { return env_; }
  // The test's folder, and |relative| ("/" or "\" separated) in it, as UTF-8.
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const;
  // A text no other test (of any process) has: for names of mutexes, which all processes
  // of the session share.
  const std::string& unique() const { return unique_; }

  // Helpers that go straight to Win32, so that what is tested is checked independently.
  void writeFile(const std::string& relative, const std::string& bytes);
  std::string readFile(const std::string& relative);
  void makeFolder(const std::string& relative);
  bool exists(const std::string& relative);
  DWORD attributesOf(const std::string& relative);

  // Whether SetSecurityInfo changes a file's DACL here (wine 8 answers success and leaves
  // it as it was): what the calls that change an item's rights stand on.
  static bool systemSetsDacls();

 private:
  FileEnvUnderTest env_;
  std::string root_;
  std::string unique_;
};

// |text| as UTF-16 (UTF-8 in, which the tests keep to).
std::wstring wide(const std::string& text);

}  // namespace platform::win32
