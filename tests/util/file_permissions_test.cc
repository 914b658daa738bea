#include "util/file_permissions.h"

#include <gtest/gtest.h>

#include "file_test_support.h"

namespace {

using filetest::FileTest;
using filetest::Op;
using platform::ErrorKind;

TEST_F(FileTest, GrantGivesTheOwnerTheItemAndWriteOnItsFolder) {
  struct Case {
    const char* name;
    bool folder;
    uint32_t mode;
    uint32_t expected;
  };
  const Case cases[] = {
      {"read_only_file", false, 0400, 0600},
      {"group_bits_kept", false, 0044, 0644},
      {"closed_folder", true, 0500, 0700},
      {"open_folder", true, 0755, 0755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string item = std::string("parent_") + c.name + "/item";
    if (c.folder) {
      sandbox().makeDirectories(item);
    } else {
      sandbox().writeFile(item, "x");
    }
    chmod(item, c.mode);
    const std::string parent = std::string("parent_") + c.name;
    chmod(parent, 0555);
    log_.clear();
    EXPECT_TRUE(utilGrantAdministratorsFullControl(np(item)));
    EXPECT_EQ(info(item).mode & 0777, c.expected);
    EXPECT_EQ(info(parent).mode & 0777, 0755u);
    EXPECT_EQ(logged(), std::vector<std::string>{
                            "30 Utilities: ACQUIRED_PERMISSION: for folder/file " + p(item)});
  }
}

TEST_F(FileTest, GrantLeavesTheTargetOfALinkAlone) {
  sandbox().writeFile("target", "x");
  chmod("target", 0400);
  sandbox().makeSymlink(p("target"), "dir/link");
  chmod("dir", 0500);
  EXPECT_TRUE(utilGrantAdministratorsFullControl(np("dir/link")));
  EXPECT_EQ(info("target").mode & 0777, 0400u);
  EXPECT_EQ(info("dir").mode & 0777, 0700u);
}

TEST_F(FileTest, GrantFailures) {
  sandbox().writeFile("f", "x");
  chmod("f", 0400);
  EXPECT_FALSE(utilGrantAdministratorsFullControl(u""));
  EXPECT_FALSE(utilGrantAdministratorsFullControl(np("missing")));
  fault_.failOnce(Op::kSetPermissions, ErrorKind::kAccessDenied);
  EXPECT_FALSE(utilGrantAdministratorsFullControl(np("f")));
  EXPECT_TRUE(logged().empty());
}

}  // namespace
