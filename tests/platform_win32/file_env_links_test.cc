// Symbolic links on Windows: made by the target's kind, reported as kSymlink, read from
// their reparse data, removed themselves and never followed where a folder is held.
// Making one needs a privilege (or developer mode) on Windows and is not implemented by
// wine, so the tests that need one skip when the system could not make it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>

#include "platform/directory_handle.h"
#include "win32_folder_test.h"

namespace platform::win32 {
namespace {

class FileEnvLinksTest : public Win32FolderTest {
 protected:
  // Makes the link |link| to |target|; false when the system cannot make links here.
  bool makeLink(const std::string& target, const std::string& link) {
    const Status status = env().createSymlink(target, path(link));
    if (status.kind() == ErrorKind::kUnsupported || status.kind() == ErrorKind::kAccessDenied) {
      skipReason_ = "symbolic links cannot be made here (error " + std::to_string(status.code()) +
                    "): wine answers success without making one, Windows needs the "
                    "privilege or developer mode";
      return false;
    }
    EXPECT_TRUE(status) << status.code();
    return static_cast<bool>(status);
  }
  std::string skipReason_;
};

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(FileEnvLinksTest, ALinkIsReportedReadAndRemovedItself) {
  writeFile("target", "kept");
  if (!makeLink(path("target"), "link")) GTEST_SKIP() << skipReason_;
  EXPECT_EQ(env().pathInfo(path("link")).type, PathType::kSymlink);
  std::string target;
  ASSERT_TRUE(env().readLink(path("link"), &target));
  EXPECT_EQ(target, path("target"));
  std::string resolved;
  ASSERT_TRUE(env().realPath(path("link"), &resolved));
  EXPECT_EQ(lowered(resolved), lowered(path("target")));
  std::string data;
  ASSERT_TRUE(env().readFile(path("link"), &data));  // followed where Linux follows
  EXPECT_EQ(data, "kept");
  ASSERT_TRUE(env().removeFile(path("link")));
  EXPECT_FALSE(exists("link"));
  EXPECT_EQ(readFile("target"), "kept");
}

TEST_F(FileEnvLinksTest, ALinkToAFolderIsAFolderLinkAndRemovedAsAFile) {
  makeFolder("folder");
  writeFile("folder/inside", "x");
  if (!makeLink("folder", "relative")) GTEST_SKIP() << skipReason_;
  EXPECT_NE(attributesOf("relative") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  std::string target;
  ASSERT_TRUE(env().readLink(path("relative"), &target));
  EXPECT_EQ(target, "folder");  // as the link holds it
  std::vector<std::string> names;
  ASSERT_TRUE(env().listDirectory(path("relative"), &names));
  EXPECT_EQ(names, std::vector<std::string>{"inside"});
  EXPECT_EQ(env().removeDirectory(path("relative")).kind(), ErrorKind::kNotADirectory);
  ASSERT_TRUE(env().removeFile(path("relative")));
  EXPECT_EQ(readFile("folder/inside"), "x");
}

TEST_F(FileEnvLinksTest, AHeldFolderNeverFollowsALinkAtAName) {
  makeFolder("held");
  makeFolder("elsewhere");
  writeFile("elsewhere/victim", "keep me");
  writeFile("held/plain", "plain");
  if (!makeLink(path("elsewhere/victim"), "held/link")) GTEST_SKIP() << skipReason_;
  ASSERT_TRUE(makeLink(path("elsewhere"), "held/folder"));
  std::unique_ptr<DirectoryHandle> dir;
  ASSERT_TRUE(env().openDirectory(path("held"), &dir));
  std::string data;
  std::unique_ptr<WritableFile> file;
  std::unique_ptr<FileLock> lock;
  std::unique_ptr<DirectoryHandle> sub;
  PathInfo opened;
  const Status refused[] = {
      dir->openWritable("link", OpenMode::kAppend, Access::kUsual, &file, &opened),
      dir->openWritable("link", OpenMode::kTruncate, Access::kUsual, &file, &opened),
      dir->readFile("link", &data, 100),
      dir->lockFile("link", 0, Access::kUsual, &lock),
      dir->copyFile("link", "copy", Access::kUsual),
      dir->copyFile("plain", "link", Access::kUsual),
      dir->openDirectory("folder", &sub),
  };
  for (const Status& status : refused) EXPECT_FALSE(status);
  EXPECT_EQ(readFile("elsewhere/victim"), "keep me");
  EXPECT_FALSE(exists("held/copy"));
  EXPECT_EQ(dir->entryInfo("link").type, PathType::kSymlink);
  EXPECT_EQ(dir->entryInfo("folder").type, PathType::kSymlink);
  ASSERT_TRUE(dir->removeFile("link"));
  ASSERT_TRUE(dir->removeFile("folder"));
  EXPECT_EQ(readFile("elsewhere/victim"), "keep me");
  // A held folder reached through a link is the folder the link led to.
  ASSERT_TRUE(makeLink(path("elsewhere"), "to-elsewhere"));
  ASSERT_TRUE(env().openDirectory(path("to-elsewhere"), &sub));
  ASSERT_TRUE(sub->readFile("victim", &data, 100));
  EXPECT_EQ(data, "keep me");
}

TEST_F(FileEnvLinksTest, RealPathResolvesDotsAndLetterCase) {
  makeFolder("sub");
  writeFile("File.txt", "x");
  std::string resolved;
  ASSERT_TRUE(env().realPath(path("sub\\..\\FILE.TXT"), &resolved));
  EXPECT_EQ(lowered(resolved), lowered(path("File.txt")));
  EXPECT_EQ(resolved.find("\\\\?\\"), std::string::npos);
  EXPECT_EQ(env().realPath(path("missing"), &resolved).kind(), ErrorKind::kNotFound);
}

TEST_F(FileEnvLinksTest, ReadingALinkThatIsNoneIsRefused) {
  writeFile("plain", "x");
  std::string target = "left";
  EXPECT_EQ(env().readLink(path("plain"), &target).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(env().readLink(path("missing"), &target).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(target, "left");
}

}  // namespace
}  // namespace platform::win32
