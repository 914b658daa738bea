// Who may use an item, in the POSIX backend: what each intent of Env does to the
// permission bits, and what a look at an item tells.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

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

// Whether a user may read and write a file is asked of the file's rights for that user,
// never judged by the owner; a path that cannot be looked at is no answer at all. The other
// user is a real one: a child process that drops root for "nobody", in a folder under /tmp
// that everyone may enter.
TEST_F(AccessRightsPosixTest, MayReadAndWriteAsksTheFileItself) {
  char templ[] = "/tmp/tavprefs-access-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const std::string shared = templ;
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove_all(path); }
  } removeShared{shared};
  ASSERT_TRUE(env_.setPermissions(shared, 0755));
  auto make = [&](const std::string& name, uint32_t mode) {
    const std::string path = shared + "/" + name;
    std::ofstream(path) << "x";
    EXPECT_TRUE(env_.setPermissions(path, mode));
    return path;
  };
  const std::string everyones = make("everyones", 0666);
  const std::string readable = make("readable", 0644);
  const std::string ownerOnly = make("ownerOnly", 0600);
  ASSERT_TRUE(std::filesystem::create_directory(shared + "/closed"));
  ASSERT_TRUE(env_.setPermissions(shared + "/closed", 0700));
  const std::string behindClosed = make("closed/file", 0666);

  bool allowed = false;
  ASSERT_TRUE(env_.mayReadAndWrite(ownerOnly, &allowed));
  EXPECT_TRUE(allowed) << "its owner";
  EXPECT_EQ(env_.mayReadAndWrite(shared + "/absent", &allowed).kind(), ErrorKind::kNotFound);

  // As "nobody": bit 0 the answer for the file of another owner open to all, bit 1 for the
  // one it may only read, bit 2 for the owner's alone; bit 3 a path it cannot look at that
  // answered kAccessDenied as an error.
  const pid_t pid = ::fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      ::_exit(100);
    }
    int bits = 0;
    bool answer = false;
    if (defaultEnv().mayReadAndWrite(everyones, &answer) && answer) bits |= 1;
    answer = true;
    if (defaultEnv().mayReadAndWrite(readable, &answer) && !answer) bits |= 2;
    answer = true;
    if (defaultEnv().mayReadAndWrite(ownerOnly, &answer) && !answer) bits |= 4;
    if (defaultEnv().mayReadAndWrite(behindClosed, &answer).kind() == ErrorKind::kAccessDenied) {
      bits |= 8;
    }
    ::_exit(bits);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 15);
}

}  // namespace
}  // namespace platform
