#include "util/path_helpers.h"

#include <gtest/gtest.h>

#include "brumeutils/utf.h"
#include "support/logging/line_logger.h"

namespace {

NativeString n(const char* text) { return brume::utf8ToUtf16(text); }

struct PathCase {
  const char* in;
  bool changed;
  const char* out;
};

TEST(UtilRemoveFileSpecTest, RemovesTheLastElement) {
  const PathCase cases[] = {
      {"/a/b/c", true, "/a/b"}, {"/a/b/", true, "/a/b"}, {"/a", true, "/"}, {"a/b", true, "a"},
      {"a", true, ""},          {"/", false, "/"},       {"", false, ""},
  };
  for (const PathCase& c : cases) {
    testsupport::InstalledLineLogger log;
    NativeString path = n(c.in);
    EXPECT_EQ(utilRemoveFileSpec(path), c.changed) << c.in;
    EXPECT_EQ(brume::utf16ToUtf8(path), c.out) << c.in;
    // Only a real path that has nothing to remove is reported.
    EXPECT_EQ(log.lines().size(), !c.changed && *c.in ? 1u : 0u) << c.in;
  }
}

TEST(UtilRemoveFileSpecTest, ReportsTheRoot) {
  testsupport::InstalledLineLogger log;
  NativeString root = u"/";
  EXPECT_FALSE(utilRemoveFileSpec(root));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("50 Utilities: Failed to remove file spec error:", 0), 0u);
}

TEST(RemoveDiscriminatorTest, CutsEveryTrailingSeparator) {
  const PathCase cases[] = {
      {"/a/b/", true, "/a/b"},     {"/a/b//", true, "/a/b"}, {"/a/b", true, "/a/b"},
      {"///", true, ""},           {"", true, ""},           {"a\\", true, "a\\"},
      {"/a\xFF/", true, "/a\xFF"},
  };
  for (const PathCase& c : cases) {
    std::string path = c.in;
    EXPECT_EQ(removeDiscriminator(path), c.changed) << c.in;
    EXPECT_EQ(path, c.out) << c.in;
  }
}

TEST(GetParentFolderTest, WalksUpToTheRoot) {
  const PathCase cases[] = {
      {"/a/b/c/", true, "/a/b"}, {"/a/b/c", true, "/a/b"}, {"/a//", true, "/"}, {"/", false, "/"},
      {"///", false, "///"},     {"", false, ""},          {"a/b", true, "a"},
  };
  for (const PathCase& c : cases) {
    NativeString path = n(c.in);
    EXPECT_EQ(getParentFolder(path), c.changed) << c.in;
    EXPECT_EQ(brume::utf16ToUtf8(path), c.out) << c.in;
  }
  NativeString path = u"/x/y/z";
  std::vector<NativeString> walk;
  while (getParentFolder(path)) walk.push_back(path);
  EXPECT_EQ(walk, (std::vector<NativeString>{u"/x/y", u"/x", u"/"}));
}

TEST(AppendPathTest, PutsExactlyOneSeparatorBetween) {
  struct Case {
    const char* base;
    const char* element;
    bool appended;
    const char* out;
  };
  const Case cases[] = {
      {"/a", "b", true, "/a/b"},  {"/a/", "b", true, "/a/b"},
      {"/a", "/b", true, "/a/b"}, {"/a//", "//b/", true, "/a/b/"},
      {"/", "b", true, "/b"},     {"a", "b/c", true, "a/b/c"},
      {"", "b", false, ""},       {"/a", "", false, "/a"},
  };
  for (const Case& c : cases) {
    NativeString base = n(c.base);
    EXPECT_EQ(appendPath(base, n(c.element)), c.appended) << c.base << " + " << c.element;
    EXPECT_EQ(brume::utf16ToUtf8(base), c.out) << c.base << " + " << c.element;
  }
}

}  // namespace
