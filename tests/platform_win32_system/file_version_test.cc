// The file version of a module's version resource.
#include "platform/win32/file_version_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/process_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// A version that a failed read must leave alone.
FileVersion untouched() { return FileVersion{7, 7, 7, 7}; }

std::string thisProgram() {
  std::string path;
  EXPECT_TRUE(executablePath(&path));
  return path;
}

// Beside this program: the build puts programs and libraries into one folder.
std::string besideThisProgram(const std::string& name) {
  const std::string program = thisProgram();
  return program.substr(0, program.find_last_of('\\') + 1) + name;
}

// A text file of the test's own in the temporary folder, deleted afterwards.
class TextFile {
 public:
  TextFile() {
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, folder);
    path_ = std::wstring(folder) + L"tavprefs-not-a-module-" +
            std::to_wstring(::GetCurrentProcessId()) + L".dll";
    const HANDLE file = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    const char text[] = "no module at all\r\n";
    DWORD written = 0;
    ::WriteFile(file, text, sizeof(text) - 1, &written, nullptr);
    ::CloseHandle(file);
  }
  ~TextFile() { ::DeleteFileW(path_.c_str()); }
  std::string path() const { return toUtf8(path_); }

 private:
  std::wstring path_;
};

TEST(Win32FileVersionTest, TheFileVersionOfTheResource) {
  FileVersion version;
  const Status status = fileVersionOf(besideThisProgram(TAVPREFS_VERSIONED_MODULE), &version);
  ASSERT_TRUE(status) << status.code();
  EXPECT_EQ(version.major, 1);
  EXPECT_EQ(version.minor, 2);
  EXPECT_EQ(version.build, 65535);
  EXPECT_EQ(version.revision, 4);
}

TEST(Win32FileVersionTest, NoFileOrNoResourceIsNotFound) {
  const TextFile text;
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"a program without a version resource", thisProgram()},
      {"a missing file", besideThisProgram("no-such-module.dll")},
      {"a missing folder", besideThisProgram("no-such-folder\\module.dll")},
      {"a file that is no module", text.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileVersion version = untouched();
    EXPECT_EQ(fileVersionOf(c.path, &version).kind(), ErrorKind::kNotFound);
    EXPECT_EQ(version.major, 7);
  }
}

TEST(Win32FileVersionTest, APathThatIsNoTextIsRefused) {
  FileVersion version = untouched();
  EXPECT_EQ(fileVersionOf(besideThisProgram("module\xff.dll"), &version).kind(),
            ErrorKind::kInvalidArgument);
  EXPECT_EQ(version.major, 7);
}

}  // namespace
}  // namespace platform::win32
