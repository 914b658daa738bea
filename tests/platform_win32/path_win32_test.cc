// The Windows form of path texts: "\" joins, "\" and "/" separate, and roots are drives,
// shares and prefixed names.
#include <gtest/gtest.h>

#include "platform/path.h"

namespace platform {
namespace {

TEST(PathWin32Test, BothSlashesSeparateAndTheBackslashJoins) {
  EXPECT_EQ(pathSeparator(), '\\');
  EXPECT_TRUE(isPathSeparator('\\'));
  EXPECT_TRUE(isPathSeparator('/'));
  EXPECT_TRUE(isPathSeparator(u'\\'));
  EXPECT_TRUE(isPathSeparator(u'/'));
  EXPECT_FALSE(isPathSeparator(':'));
  const std::string path = "C:\\a/bc\\d";
  // The search includes its start index: the separators sit at 2, 4 and 7, so starting at 3 finds
  // 4 and starting at 8, the last character, finds none.
  EXPECT_EQ(findPathSeparator(path, 0), 2u);
  EXPECT_EQ(findPathSeparator(path, 3), 4u);
  EXPECT_EQ(findPathSeparator(path, 5), 7u);
  EXPECT_EQ(findPathSeparator(path, 8), std::string::npos);
}

// The root length counts the separator after the root when there is one: "\\server\share\a" gives
// 2 + 6 + 1 + 5 + 1 = 15, and without "\a" it is 14. A root alone does not make a path absolute:
// "C:" and "\a" have one, yet still depend on the working folder or drive. A drive must be a
// letter, so "1:\a" has no root.
TEST(PathWin32Test, RootsAndWhatIsAbsolute) {
  struct Case {
    const char* path;
    size_t rootLength;
    bool absolute;
  } cases[] = {
      {"C:\\", 3, true},
      {"C:\\a\\b", 3, true},
      {"c:/a", 3, true},
      {"C:", 2, false},  // that drive's working folder
      {"C:a", 2, false},
      {"\\a", 1, false},  // the working drive's root
      {"/a", 1, false},
      {"a\\b", 0, false},
      {"", 0, false},
      {"1:\\a", 0, false},
      {"\\\\server\\share\\a", 15, true},
      {"\\\\server\\share", 14, true},
      {"//server/share/a", 15, true},
      {"\\\\server", 8, true},
      {"\\\\?\\C:\\a", 7, true},
      {"\\\\?\\C:", 6, true},
      {"\\\\?\\UNC\\server\\share\\a", 21, true},
      {"\\\\?\\unc\\server\\share", 20, true},
      {"\\\\?\\Volume{1234}\\a", 17, true},
      {"\\\\.\\pipe\\name", 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pathRootLength(std::string(c.path)), c.rootLength);
    EXPECT_EQ(isAbsolutePath(c.path), c.absolute);
  }
  EXPECT_EQ(pathRootLength(std::u16string(u"C:\\\u00e9")), 3u);
  EXPECT_EQ(pathRootLength(std::u16string(u"\\\\s\\t\\u")), 6u);
  EXPECT_EQ(pathRootLength(std::u16string(u"x")), 0u);
}

// Joining only appends: a "/" already in the folder stays, and an empty folder still gets the
// separator, so "" and "b" become "\b", which starts at the working drive's root.
TEST(PathWin32Test, JoinPutsOneBackslashUnlessTheFolderEndsWithASeparator) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {
      {"C:\\a", "b", "C:\\a\\b"}, {"C:\\a\\", "b", "C:\\a\\b"},
      {"C:\\a/", "b", "C:\\a/b"}, {"C:\\", "b", "C:\\b"},
      {"", "b", "\\b"},           {"a", "b c", "a\\b c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joinPath(std::string(c.folder), std::string(c.name)), c.joined) << c.folder;
  }
  EXPECT_EQ(joinPath(std::u16string(u"C:\\d\u00e9"), std::u16string(u"x")), u"C:\\d\u00e9\\x");
}

// The parent of a bare root is that root and the parent of "a" is empty, so a loop that climbs
// must stop once the parent equals the path. A trailing separator ends an empty last element:
// "C:\a\b\" has the parent "C:\a\b" and no name. For a bare share the name is still "share"
// although the parent is the whole path, so joining parent and name does not always restore the
// input.
TEST(PathWin32Test, ParentFolderKeepsTheRootAndFileNameTakesTheLastElement) {
  struct Case {
    const char* path;
    const char* parent;
    const char* name;
  } cases[] = {
      {"C:\\a\\b", "C:\\a", "b"},
      {"C:\\a", "C:\\", "a"},
      {"C:\\", "C:\\", ""},
      {"C:/a/b", "C:/a", "b"},
      {"C:\\a/b", "C:\\a", "b"},
      {"a\\b", "a", "b"},
      {"a", "", "a"},
      {"C:\\a\\b\\", "C:\\a\\b", ""},
      {"\\a", "\\", "a"},
      {"\\\\server\\share\\a", "\\\\server\\share\\", "a"},
      {"\\\\server\\share", "\\\\server\\share", "share"},
      {"\\\\?\\C:\\a", "\\\\?\\C:\\", "a"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(parentFolder(std::string(c.path)), c.parent);
    EXPECT_EQ(fileName(c.path), c.name);
  }
  EXPECT_EQ(parentFolder(std::u16string(u"C:\\x\\\u00fc")), u"C:\\x");
  EXPECT_EQ(parentFolder(std::u16string(u"C:\\x")), u"C:\\");
}

}  // namespace
}  // namespace platform
