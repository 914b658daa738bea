// Who may use an item, in the POSIX backend: what each intent of Env does to the
// permission bits, and what a look at an item tells.
#include <gtest/gtest.h>

#include "platform/env.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

class AccessRightsPosixTest : public SandboxTest {
 protected:
  Env& env_ = defaultEnv();

  std::string file(const std::string& relative, uint32_t mode) {
    sandbox().writeFile(relative, "x");
    const std::string path = sandbox().path(relative);
    EXPECT_TRUE(env_.setPermissions(path, mode));
    return path;
  }
  std::string folder(const std::string& relative, uint32_t mode) {
    sandbox().makeDirectories(relative);
    const std::string path = sandbox().path(relative);
    EXPECT_TRUE(env_.setPermissions(path, mode));
    return path;
  }
  uint32_t modeOf(const std::string& path) { return env_.pathInfo(path).mode & 0777; }
};

TEST_F(AccessRightsPosixTest, WhatALookTellsAboutOtherUsers) {
  struct Case {
    bool isFolder;
    uint32_t mode;
    bool openToOthers;
    bool ownerOnly;
  } cases[] = {
      {false, 0600, false, true}, {false, 0400, false, false}, {false, 0640, true, false},
      {false, 0604, true, false}, {false, 0700, false, false}, {true, 0700, false, true},
      {true, 0500, false, false}, {true, 0750, true, false},   {true, 0600, false, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(index) + (c.isFolder ? " folder " : " file ") +
                 std::to_string(c.mode));
    const std::string name = "item" + std::to_string(index++);
    const std::string path = c.isFolder ? folder(name, c.mode) : file(name, c.mode);
    const PathInfo info = env_.pathInfo(path);
    EXPECT_EQ(openToOthers(info), c.openToOthers);
    EXPECT_EQ(hasOwnerOnlyRights(info), c.ownerOnly);
    EXPECT_TRUE(env_.ownedByCurrentUser(info));
  }
  PathInfo foreign = env_.pathInfo(sandbox().path("item0"));
  foreign.ownerId += 1;
  EXPECT_FALSE(env_.ownedByCurrentUser(foreign));
}

TEST_F(AccessRightsPosixTest, OwnerOnlyGivesTheOwnerFullUseAndOthersNothing) {
  const std::string readOnlyFile = file("f", 0444);
  const std::string openFolder = folder("d", 0775);
  ASSERT_TRUE(env_.makeOwnerOnly(readOnlyFile));
  ASSERT_TRUE(env_.makeOwnerOnly(openFolder));
  EXPECT_EQ(modeOf(readOnlyFile), 0600u);
  EXPECT_EQ(modeOf(openFolder), 0700u);
  EXPECT_EQ(env_.makeOwnerOnly(sandbox().path("missing")).kind(), ErrorKind::kNotFound);
}

// Unlike makeOwnerOnly, the owner's own bits stay: a read-only file stays read-only.
TEST_F(AccessRightsPosixTest, RemovingOthersAccessKeepsTheOwnersBits) {
  struct Case {
    uint32_t mode;
    uint32_t expected;
  } cases[] = {{0644, 0600}, {0444, 0400}, {0755, 0700}, {0600, 0600}, {0067, 0000}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string path = file("r" + std::to_string(index++), c.mode);
    ASSERT_TRUE(env_.removeOthersAccess(path, env_.pathInfo(path)));
    EXPECT_EQ(modeOf(path), c.expected);
  }
}

// A replacement is made with the replaced file's bits; what the creation mask took is
// reported, and giveRightsOf puts it back.
TEST_F(AccessRightsPosixTest, AReplacementGetsTheRightsOfTheFileItReplaces) {
  const std::string replaced = file("doc", 0664);
  const PathInfo info = env_.pathInfo(replaced);
  std::unique_ptr<WritableFile> made;
  bool rightsComplete = true;
  ASSERT_TRUE(
      env_.openReplacement(sandbox().path("doc.new"), replaced, info, &made, &rightsComplete));
  EXPECT_EQ(rightsComplete, made->permissions() == 0664u);
  ASSERT_TRUE(made->close());
  ASSERT_TRUE(env_.giveRightsOf(replaced, info, sandbox().path("doc.new")));
  EXPECT_EQ(modeOf(sandbox().path("doc.new")), 0664u);
  // Nothing to replace: the usual rights, and nothing missing.
  ASSERT_TRUE(env_.openReplacement(sandbox().path("fresh.new"), sandbox().path("fresh"),
                                   env_.pathInfo(sandbox().path("fresh")), &made, &rightsComplete));
  EXPECT_TRUE(rightsComplete);
  EXPECT_EQ(env_.openReplacement(sandbox().path("doc.new"), replaced, info, &made, &rightsComplete)
                .kind(),
            ErrorKind::kAlreadyExists);
}

}  // namespace
}  // namespace platform
