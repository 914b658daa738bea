// The vault's folders are its user's alone: an existing "Varnell" or "Brume" folder with
// rights for other users is narrowed once, with a line; other folders are left alone.
#include "vault/ksm_owner_only_folders.h"

#include <gtest/gtest.h>

#include "vault/ksm_api.h"
#include "vault_fixture.h"

namespace vaulttest {
namespace {

using KsmOwnerOnlyFoldersTest = VaultTest;

uint32_t modeOf(const std::string& path) {
  return platform::defaultEnv().pathInfo(path).mode & 0777;
}

// Whether this system changes an item's rights when asked: wine answers success and leaves
// them as they were.
bool rightsCanBeNarrowed(const std::string& probe) {
  return platform::defaultEnv().setPermissions(probe, 0700) && modeOf(probe) == 0700u;
}

void openAndFreeAHandle() {
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ksm_setValueForKey(ref, "Mirv", "app", "default.k", "v"), kKsmSuccess);
  EXPECT_EQ(ksm_freeLibRef(&ref), 0);
}

TEST_F(KsmOwnerOnlyFoldersTest, WideFoldersOfOursAreNarrowedOnceWithALine) {
  platform::Env& real = platform::defaultEnv();
  sandbox().makeDirectories("probe");
  if (!rightsCanBeNarrowed(sandbox().path("probe"))) {
    GTEST_SKIP() << "this system leaves an item's rights as they were (wine)";
  }
  sandbox().makeDirectories("data/Varnell/Brume");
  const std::string maker = sandbox().path("data/Varnell");
  const std::string vault = sandbox().path("data/Varnell/Brume");
  const uint32_t dataMode = modeOf(sandbox().dataHome());
  ASSERT_TRUE(real.setPermissions(maker, 0755));
  ASSERT_TRUE(real.setPermissions(vault, 0775));

  openAndFreeAHandle();
  EXPECT_EQ(modeOf(maker), 0700u);
  EXPECT_EQ(modeOf(vault), 0700u);
  EXPECT_EQ(modeOf(sandbox().dataHome()), dataMode) << "not a folder of ours";
  for (const std::string& folder : {maker, vault}) {
    EXPECT_EQ(log().count("30 KSM: Folder " + folder +
                          " could be used by other users: made its owner's alone"),
              1)
        << folder;
  }
  // Widened again within the process: it was looked at already.
  ASSERT_TRUE(real.setPermissions(vault, 0755));
  openAndFreeAHandle();
  EXPECT_EQ(modeOf(vault), 0755u);
  EXPECT_EQ(log().countContaining("could be used by other users"), 2);
  // A new process narrows it again.
  newProcess();
  openAndFreeAHandle();
  EXPECT_EQ(modeOf(vault), 0700u);
  EXPECT_EQ(log().countContaining("could be used by other users"), 3);
}

TEST_F(KsmOwnerOnlyFoldersTest, AFolderOfAnotherNameIsLeftAlone) {
  platform::Env& real = platform::defaultEnv();
  sandbox().makeDirectories("elsewhere/Other");
  const std::string other = sandbox().path("elsewhere/Other");
  ASSERT_TRUE(real.setPermissions(other, 0755));
  ksm_keepVaultFoldersOwnerOnly(other);
  EXPECT_EQ(modeOf(other), 0755u);
  EXPECT_EQ(log().countContaining("could be used by other users"), 0);
}

TEST_F(KsmOwnerOnlyFoldersTest, AMakersFolderThatIsALinkIsLeftAlone) {
  platform::Env& real = platform::defaultEnv();
  sandbox().makeDirectories("elsewhere/Target/Brume");
  sandbox().makeSymlink(sandbox().path("elsewhere/Target"), "elsewhere/Varnell");
  ASSERT_TRUE(real.setPermissions(sandbox().path("elsewhere/Target"), 0755));
  ASSERT_TRUE(real.setPermissions(sandbox().path("elsewhere/Target/Brume"), 0755));
  ksm_keepVaultFoldersOwnerOnly(sandbox().path("elsewhere/Varnell/Brume"));
  EXPECT_EQ(modeOf(sandbox().path("elsewhere/Target")), 0755u);
  EXPECT_EQ(log().countContaining("could be used by other users"), 1);  // Brume itself
}

}  // namespace
}  // namespace vaulttest
