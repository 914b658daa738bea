#include "util/file_attributes.h"

#include <gtest/gtest.h>

#include "file_test_support.h"

namespace {

using filetest::FileTest;
using filetest::Op;
using platform::ErrorKind;

using Lines = std::vector<std::string>;

TEST_F(FileTest, SetFileAttributesToDefault) {
  struct Case {
    const char* name;
    bool exists;
    uint32_t mode;
    int failingSetReadOnlyCall;  // 0: none
    int result;
    std::vector<std::string> log;  // "%p" for the path
  };
  const Case cases[] = {
      {"missing",
       false,
       0,
       0,
       0,
       {"10 Utilities: File '%p' does not exist", "30 KSM: File Path :%p does not exist"}},
      {"plain", true, 0644, 0, 0, {}},
      {"read_only", true, 0444, 0, 0, {"30 KSM: File :%p is read only"}},
      {"read_only_stays",
       true,
       0444,
       1,
       -1,
       {"30 KSM: File :%p is read only",
        "30 KSM: Failed to remove readonly attribute from File :%p "}},
      {"defaults_refused",
       true,
       0444,
       2,
       -1,
       {"30 KSM: File :%p is read only", "30 KSM: Failed to set default attributes for File :%p "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.name;
    if (c.exists) {
      sandbox().writeFile(file, "x");
      chmod(file, c.mode);
    }
    fault_.clear();
    log_.clear();
    if (c.failingSetReadOnlyCall > 0) {
      fault_.failNth(Op::kSetReadOnly, c.failingSetReadOnlyCall, ErrorKind::kAccessDenied);
    }
    EXPECT_EQ(setFileAttributesToDefault(p(file)), c.result);
    Lines expected;
    for (std::string line : c.log) expected.push_back(line.replace(line.find("%p"), 2, p(file)));
    EXPECT_EQ(logged(), expected);
    if (c.exists && c.result == 0) {
      EXPECT_FALSE(info(file).readOnly);
    }
  }
}

TEST_F(FileTest, SetFileAttributesToDefaultRefusesAnEmptyPath) {
  EXPECT_EQ(setFileAttributesToDefault(""), -1);
  EXPECT_EQ(logged(), Lines{"30 KSM: Invalid arguments to setFileAttributesToDefault"});
}

TEST_F(FileTest, SetFileAttributesToDefaultLeavesALinkAndItsTarget) {
  sandbox().writeFile("target", "x");
  chmod("target", 0444);
  sandbox().makeSymlink(p("target"), "link");
  EXPECT_EQ(setFileAttributesToDefault(p("link")), 0);
  EXPECT_TRUE(info("target").readOnly);
}

}  // namespace
