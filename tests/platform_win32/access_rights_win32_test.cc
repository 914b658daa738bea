// Who may use an item on Windows: the DACLs the intents of Env stand for, and the bits a
// look at an item reports for them (0600/0700 for the owner alone, 0644/0755 otherwise).
#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/directory_handle.h"
#include "platform/win32/security_win32.h"
#include "win32_folder_test.h"

namespace platform::win32 {
namespace {

constexpr const char* kNoDaclChanges =
    "SetSecurityInfo answers success here but leaves a file's DACL as it was (wine)";

// An item's owner and DACL, read straight from the system.
struct Dacl {
  explicit Dacl(const std::string& path) {
    error = ::GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT,
                                    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                    nullptr, &dacl, nullptr, &descriptor);
  }
  ~Dacl() { ::LocalFree(descriptor); }
  // Whether an entry that applies to the item itself lets |sid| do all of |rights|.
  bool allows(PSID sid, DWORD rights) const {
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
      ACCESS_ALLOWED_ACE* ace = nullptr;
      if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
      if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
          (ace->Header.AceFlags & INHERIT_ONLY_ACE) == 0 && ::EqualSid(&ace->SidStart, sid) &&
          (ace->Mask & rights) == rights) {
        return true;
      }
    }
    return false;
  }
  // Whether every entry that grants something names the current user or the system.
  bool onlyTheUser() const {
    const SidBytes& user = currentUserSid();
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
      ACCESS_ALLOWED_ACE* ace = nullptr;
      if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace))) return false;
      if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
      if (!::EqualSid(&ace->SidStart, const_cast<BYTE*>(user.data())) &&
          !::IsWellKnownSid(&ace->SidStart, WinLocalSystemSid)) {
        return false;
      }
    }
    return dacl != nullptr;
  }

  DWORD error = 0;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
};

class AccessRightsWin32Test : public Win32FolderTest {
 protected:
  PSID user() { return const_cast<BYTE*>(currentUserSid().data()); }
  // Checks that |relative| is the current user's alone, by its DACL and by what pathInfo
  // tells.
  void expectOwnerOnly(const std::string& relative) {
    SCOPED_TRACE(relative);
    const Dacl dacl(path(relative));
    ASSERT_EQ(dacl.error, 0u);
    EXPECT_TRUE(::EqualSid(dacl.owner, user()));
    EXPECT_TRUE(dacl.allows(user(), FILE_ALL_ACCESS));
    EXPECT_TRUE(dacl.onlyTheUser());
    const PathInfo info = env().pathInfo(path(relative));
    EXPECT_TRUE(hasOwnerOnlyRights(info));
    EXPECT_FALSE(openToOthers(info));
    EXPECT_TRUE(env().ownedByCurrentUser(info));
  }
};

TEST_F(AccessRightsWin32Test, ItemsMadeForTheOwnerAloneHaveADaclOfTheUserAlone) {
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env().openWritable(path("file"), OpenMode::kCreateNew, &file, Access::kOwnerOnly));
  EXPECT_EQ(file->permissions(), 0600u);
  file.reset();
  ASSERT_TRUE(env().createDirectory(path("folder"), Access::kOwnerOnly));
  std::unique_ptr<DirectoryHandle> dir;
  ASSERT_TRUE(env().openDirectory(path("folder"), &dir));
  PathInfo opened;
  ASSERT_TRUE(dir->openWritable("inner", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  EXPECT_TRUE(hasOwnerOnlyRights(opened));
  file.reset();
  ASSERT_TRUE(dir->createDirectory("sub", Access::kOwnerOnly));
  expectOwnerOnly("file");
  expectOwnerOnly("folder");
  expectOwnerOnly("folder/inner");
  expectOwnerOnly("folder/sub");
  EXPECT_EQ(env().pathInfo(path("folder")).mode & 0777, 0700u);
  EXPECT_EQ(env().pathInfo(path("file")).mode & 0777, 0600u);
}

// A lock file is the user's alone from its making, and a copy of the user's own file is the
// user's alone also where a file open to others was: the copy is a new file, made with the
// source's rights, moved over the old one.
TEST_F(AccessRightsWin32Test, LockFilesAndCopiesAreMadeWithTheirRights) {
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(env().lockFile(path("doc.lock"), 0, &lock));
  lock.reset();
  expectOwnerOnly("doc.lock");
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env().openWritable(path("private"), OpenMode::kCreateNew, &file, Access::kOwnerOnly));
  ASSERT_TRUE(file->append("secret"));
  file.reset();
  ASSERT_TRUE(env().openWritable(path("open"), OpenMode::kCreateNew, &file));
  ASSERT_TRUE(file->append("old"));
  file.reset();
  ASSERT_TRUE(openToOthers(env().pathInfo(path("open"))));
  ASSERT_TRUE(env().copyFile(path("private"), path("open")));
  expectOwnerOnly("open");
  std::string bytes;
  ASSERT_TRUE(env().readFile(path("open"), &bytes));
  EXPECT_EQ(bytes, "secret");
  std::vector<std::string> names;
  ASSERT_TRUE(env().listDirectory(root(), &names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"doc.lock", "open", "private"}));
}

// A usual item takes what its folder gives, which lets others in.
TEST_F(AccessRightsWin32Test, UsualItemsAreOpenToOthers) {
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env().openWritable(path("file"), OpenMode::kTruncate, &file));
  EXPECT_EQ(file->permissions(), 0644u);
  file.reset();
  ASSERT_TRUE(env().createDirectory(path("folder")));
  for (const char* item : {"file", "folder"}) {
    const PathInfo info = env().pathInfo(path(item));
    EXPECT_TRUE(openToOthers(info)) << item;
    EXPECT_FALSE(hasOwnerOnlyRights(info)) << item;
    EXPECT_TRUE(env().ownedByCurrentUser(info)) << item;
  }
  EXPECT_EQ(env().pathInfo(path("folder")).mode & 0777, 0755u);
}

TEST_F(AccessRightsWin32Test, OwnersAreTheCurrentUserOrNotByTheirKey) {
  writeFile("file", "x");
  PathInfo info = env().pathInfo(path("file"));
  EXPECT_EQ(info.ownerId, currentUserOwnerKey());
  EXPECT_NE(info.ownerId, 0u);
  info.ownerId += 1;
  EXPECT_FALSE(env().ownedByCurrentUser(info));
  info.ownerId = 0;  // an owner that could not be read is nobody's
  EXPECT_FALSE(env().ownedByCurrentUser(info));
}

TEST_F(AccessRightsWin32Test, MakeOwnerOnlyAndRemoveOthersAccessLeaveTheOwnerAlone) {
  writeFile("file", "x");
  makeFolder("folder");
  writeFile("other", "x");
  EXPECT_EQ(env().makeOwnerOnly(path("missing")).kind(), ErrorKind::kNotFound);
  ASSERT_TRUE(env().makeOwnerOnly(path("file")));
  ASSERT_TRUE(env().makeOwnerOnly(path("folder")));
  ASSERT_TRUE(env().removeOthersAccess(path("other"), env().pathInfo(path("other"))));
  if (!systemSetsDacls()) GTEST_SKIP() << kNoDaclChanges;
  expectOwnerOnly("file");
  expectOwnerOnly("folder");
  EXPECT_FALSE(openToOthers(env().pathInfo(path("other"))));
  // The owner still reads and writes them.
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env().openWritable(path("other"), OpenMode::kAppend, &file));
  EXPECT_TRUE(file->append("y"));
  file.reset();
  EXPECT_EQ(readFile("other"), "xy");
}

TEST_F(AccessRightsWin32Test, AHeldFolderIsMadeTheOwnersAlone) {
  makeFolder("held");
  std::unique_ptr<DirectoryHandle> dir;
  ASSERT_TRUE(env().openDirectory(path("held"), &dir));
  ASSERT_TRUE(openToOthers(dir->info()));
  ASSERT_TRUE(dir->makeOwnerOnly());
  if (!systemSetsDacls()) GTEST_SKIP() << kNoDaclChanges;
  EXPECT_TRUE(hasOwnerOnlyRights(dir->info()));
  expectOwnerOnly("held");
}

// The bits that tests and tools set come back as pathInfo reports them.
TEST_F(AccessRightsWin32Test, PermissionBitsAsAnItemHereCanHaveThem) {
  writeFile("probe", "x");
  ASSERT_TRUE(env().setPermissions(path("probe"), 0600));
  if (!systemSetsDacls()) GTEST_SKIP() << kNoDaclChanges;
  struct Case {
    bool isFolder;
    uint32_t mode;
    bool openToOthers;
    bool ownerOnly;
  } cases[] = {
      {false, 0600, false, true}, {false, 0400, false, false}, {false, 0644, true, false},
      {false, 0444, true, false}, {true, 0700, false, true},   {true, 0755, true, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "item" + std::to_string(index++);
    SCOPED_TRACE(name + " " + std::to_string(c.mode));
    if (c.isFolder) {
      makeFolder(name);
    } else {
      writeFile(name, "x");
    }
    ASSERT_TRUE(env().setPermissions(path(name), c.mode));
    const PathInfo info = env().pathInfo(path(name));
    EXPECT_EQ(info.mode & 0777, c.mode);
    EXPECT_EQ(openToOthers(info), c.openToOthers);
    EXPECT_EQ(hasOwnerOnlyRights(info), c.ownerOnly);
    EXPECT_EQ(info.readOnly, (c.mode & 0200) == 0);
  }
}

TEST_F(AccessRightsWin32Test, FullControlForTheAdministrators) {
  writeFile("file", "x");
  makeFolder("folder");
  EXPECT_EQ(env().grantFullControl(path("missing")).kind(), ErrorKind::kNotFound);
  ASSERT_TRUE(env().grantFullControl(path("file")));
  ASSERT_TRUE(env().grantFullControl(path("folder")));
  ASSERT_TRUE(env().grantFullControl(path("file")));  // there already: nothing to do
  if (!systemSetsDacls()) GTEST_SKIP() << kNoDaclChanges;
  const SidBytes administrators = wellKnownSid(WinBuiltinAdministratorsSid);
  for (const char* item : {"file", "folder"}) {
    const Dacl dacl(path(item));
    EXPECT_TRUE(dacl.allows(const_cast<BYTE*>(administrators.data()), FILE_ALL_ACCESS)) << item;
    EXPECT_TRUE(dacl.allows(user(), FILE_GENERIC_READ | FILE_GENERIC_WRITE)) << item;
  }
}

// The atomic writer's replacement is never open to more users than the file it replaces.
TEST_F(AccessRightsWin32Test, AReplacementGetsTheRightsOfTheFileItReplaces) {
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env().openWritable(path("private"), OpenMode::kCreateNew, &file, Access::kOwnerOnly));
  file.reset();
  writeFile("usual", "x");
  struct Case {
    const char* replaced;
    bool ownerOnly;
  } cases[] = {{"private", true}, {"usual", false}, {"missing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaced);
    const std::string replacement = std::string(c.replaced) + ".new";
    bool complete = false;
    ASSERT_TRUE(env().openReplacement(path(replacement), path(c.replaced),
                                      env().pathInfo(path(c.replaced)), &file, &complete));
    EXPECT_TRUE(complete);
    EXPECT_TRUE(file->append("new"));
    file.reset();
    EXPECT_EQ(hasOwnerOnlyRights(env().pathInfo(path(replacement))), c.ownerOnly);
    EXPECT_EQ(openToOthers(env().pathInfo(path(replacement))), !c.ownerOnly);
  }
  // Made new, never over a file there.
  EXPECT_EQ(env()
                .openReplacement(path("usual"), path("private"), env().pathInfo(path("private")),
                                 &file, nullptr)
                .kind(),
            ErrorKind::kAlreadyExists);

  if (!systemSetsDacls()) GTEST_SKIP() << kNoDaclChanges;
  writeFile("later", "x");
  ASSERT_TRUE(env().giveRightsOf(path("private"), env().pathInfo(path("private")), path("later")));
  EXPECT_TRUE(hasOwnerOnlyRights(env().pathInfo(path("later"))));
}

}  // namespace
}  // namespace platform::win32
