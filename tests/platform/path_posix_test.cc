// The POSIX form of path texts: "/" alone separates, a leading "/" is the root.
#include <gtest/gtest.h>

#include "platform/path.h"

namespace platform {
namespace {

TEST(PathPosixTest, OnlyTheSlashSeparatesAndALeadingSlashIsTheRoot) {
  EXPECT_EQ(pathSeparator(), '/');
  EXPECT_TRUE(isPathSeparator('/'));
  EXPECT_TRUE(isPathSeparator(u'/'));
  EXPECT_FALSE(isPathSeparator('\\'));  // an ordinary character of a name
  EXPECT_FALSE(isPathSeparator(u'\\'));
  struct Case {
    const char* path;
    size_t rootLength;
  } cases[] = {{"/", 1}, {"/a/b", 1}, {"//a", 1}, {"a/b", 0}, {"", 0}, {"\\a", 0}, {"C:/a", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pathRootLength(std::string(c.path)), c.rootLength);
    EXPECT_EQ(isAbsolutePath(c.path), c.rootLength > 0);
  }
  EXPECT_EQ(pathRootLength(std::u16string(u"/a")), 1u);
  EXPECT_EQ(pathRootLength(std::u16string(u"a")), 0u);
}

TEST(PathPosixTest, JoinPutsOneSeparatorUnlessTheFolderEndsWithOne) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"},  {"/", "b", "/b"},
      {"", "b", "/b"},     {"a", "b c", "a/b c"}, {"/a\\", "b", "/a\\/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joinPath(std::string(c.folder), std::string(c.name)), c.joined) << c.folder;
  }
  EXPECT_EQ(joinPath(std::u16string(u"/d\u00e9"), std::u16string(u"x")), u"/d\u00e9/x");
}

TEST(PathPosixTest, ParentFolderAndFileName) {
  struct Case {
    const char* path;
    const char* parent;
    const char* name;
  } cases[] = {
      {"/a/b", "/a", "b"}, {"/a", "/", "a"},      {"/", "/", ""},    {"a/b", "a", "b"},
      {"a", "", "a"},      {"/a/b/", "/a/b", ""}, {"//a", "/", "a"}, {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(parentFolder(std::string(c.path)), c.parent);
    EXPECT_EQ(fileName(c.path), c.name);
  }
  EXPECT_EQ(parentFolder(std::u16string(u"/x/\u00fc")), u"/x");
  EXPECT_EQ(parentFolder(std::u16string(u"/x")), u"/");
}

TEST(PathPosixTest, FindsSeparatorsFromAPosition) {
  const std::string path = "/a/bc/d";
  EXPECT_EQ(findPathSeparator(path, 0), 0u);
  EXPECT_EQ(findPathSeparator(path, 1), 2u);
  EXPECT_EQ(findPathSeparator(path, 3), 5u);
  EXPECT_EQ(findPathSeparator(path, 6), std::string::npos);
}

}  // namespace
}  // namespace platform
