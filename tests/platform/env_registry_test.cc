// The registry stand-in: values are files under the system root (HKEY_CURRENT_USER under
// the user's configuration folder).
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/env.h"
#include "support/not_a_file.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

constexpr const char* kMachine = "HKEY_LOCAL_MACHINE";
constexpr const char* kIdentity = "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";

class EnvRegistryTest : public SandboxTest {
 protected:
  Env& env_ = defaultEnv();
};

TEST_F(EnvRegistryTest, ValueTextDropsExactlyOneFinalNewline) {
  struct Case {
    const char* fileBytes;
    const char* value;
  } cases[] = {{"1\n", "1"},
               {"1", "1"},
               {"1\n\n", "1\n"},
               {"\n", ""},
               {"", ""},
               {"two\nlines\n", "two\nlines"},
               {"C:\\x y\r\n", "C:\\x y\r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileBytes);
    sandbox().setRegistryValue(kMachine, kIdentity, "Enabled", c.fileBytes, false);
    std::string value = "unset";
    ASSERT_TRUE(env_.readRegistryValue(kMachine, kIdentity, "Enabled", &value));
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(EnvRegistryTest, ValuesLiveUnderTheSystemRoot) {
  sandbox().writeFile(
      "sysroot/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Varnell/Brume/"
      "Path",
      "/opt/x\n");
  std::string value;
  ASSERT_TRUE(env_.readRegistryValue(kMachine, "SOFTWARE\\Varnell\\Brume", "Path", &value));
  EXPECT_EQ(value, "/opt/x");
  EXPECT_TRUE(env_.registryKeyExists(kMachine, "SOFTWARE\\Varnell"));
  EXPECT_TRUE(env_.registryKeyExists(kMachine, "SOFTWARE\\Varnell\\Brume\\"));
  EXPECT_FALSE(env_.registryKeyExists(kMachine, "SOFTWARE\\Other"));
  EXPECT_FALSE(env_.registryKeyExists("HKEY_USERS", "SOFTWARE\\Varnell"));
}

TEST_F(EnvRegistryTest, CurrentUserLivesUnderTheConfigFolder) {
  sandbox().writeFile(
      "config/Varnell/registry/HKEY_CURRENT_USER/Software/Varnell/VLCID/"
      "QvLangPref",
      "de_DE\n");
  std::string value;
  ASSERT_TRUE(env_.readRegistryValue("HKEY_CURRENT_USER", "Software\\Varnell\\VLCID", "QvLangPref",
                                     &value));
  EXPECT_EQ(value, "de_DE");
  // Not found under the machine tree.
  EXPECT_EQ(
      env_.readRegistryValue(kMachine, "Software\\Varnell\\VLCID", "QvLangPref", &value).kind(),
      ErrorKind::kNotFound);
}

TEST_F(EnvRegistryTest, MissingKeysValuesAndFoldersReadAsNotFound) {
  sandbox().makeDirectories("sysroot/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Sub");
  std::string value = "unchanged";
  EXPECT_EQ(env_.readRegistryValue(kMachine, "SOFTWARE\\None", "Enabled", &value).kind(),
            ErrorKind::kNotFound);
  EXPECT_EQ(env_.readRegistryValue(kMachine, "SOFTWARE", "Missing", &value).kind(),
            ErrorKind::kNotFound);
  // A subkey is not a value.
  EXPECT_EQ(env_.readRegistryValue(kMachine, "SOFTWARE", "Sub", &value).kind(),
            ErrorKind::kNotFound);
  EXPECT_EQ(value, "unchanged");
}

TEST_F(EnvRegistryTest, NamesNeverLeaveTheTree) {
  // A file the names below would reach if they were taken as paths.
  sandbox().writeFile("sysroot/etc/Varnell/registry/secret", "s\n");
  sandbox().writeFile("sysroot/etc/Varnell/registry/HKEY_LOCAL_MACHINE/secret", "s\n");
  struct Case {
    const char* root;
    const char* subkey;
    const char* value;
  } cases[] = {{kMachine, "..", "secret"},
               {kMachine, "SOFTWARE\\..\\..", "secret"},
               {kMachine, "a/../..", "secret"},
               {kMachine, ".", "secret"},
               {kMachine, "", "../secret"},
               {kMachine, "", ".."},
               {kMachine, "", "a/b"},
               {"..", "", "secret"},
               {"HKEY_LOCAL_MACHINE/..", "", "secret"},
               {"", "", "secret"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " | " + c.subkey + " | " + c.value);
    std::string value = "unchanged";
    EXPECT_EQ(env_.readRegistryValue(c.root, c.subkey, c.value, &value).kind(),
              ErrorKind::kInvalidArgument);
    EXPECT_EQ(value, "unchanged");
  }
  EXPECT_FALSE(env_.registryKeyExists(kMachine, "..\\.."));
}

TEST_F(EnvRegistryTest, SystemRootRelocatesTheMachineTree) {
  sandbox().setRegistryValue(kMachine, kIdentity, "Enabled", "1");
  sandbox().writeFile(
      "other/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Varnell/Identity/"
      "UserSpecificIdentity/Enabled",
      "0\n");
  std::string value;
  sandbox().setEnv("BRUME_SYSROOT", sandbox().path("other") + "/");
  ASSERT_TRUE(env_.readRegistryValue(kMachine, kIdentity, "Enabled", &value));
  EXPECT_EQ(value, "0");
  sandbox().setEnv("BRUME_SYSROOT", sandbox().path("empty"));
  EXPECT_EQ(env_.readRegistryValue(kMachine, kIdentity, "Enabled", &value).kind(),
            ErrorKind::kNotFound);
}

TEST_F(EnvRegistryTest, DefaultValueIsTheFileAt) {
  sandbox().setRegistryValue(kMachine, "SOFTWARE\\Key", "", "default text");
  std::string value;
  ASSERT_TRUE(env_.readRegistryValue(kMachine, "SOFTWARE\\Key", "", &value));
  EXPECT_EQ(value, "default text");
}

// A value file is read only when it is a regular file, and never further than one byte
// past its reader's limit: a FIFO, an endless device or a huge file fails at once.
TEST_F(EnvRegistryTest, ValuesThatAreNotSmallRegularFilesAreRefused) {
  using testsupport::NotAFile;
  struct Case {
    const char* name;
    NotAFile what;
    int error;
  } cases[] = {{"Fifo", NotAFile::kFifo, EINVAL},
               {"Zero", NotAFile::kZeroLink, EINVAL},
               {"Huge", NotAFile::kSparseHuge, errorCodeFileTooLarge()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = sandbox().setRegistryValue(kMachine, kIdentity, c.name, "x");
    testsupport::putInPlace(path, c.what);
    std::string value = "unchanged";
    Status status;
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(
        path, [&] { status = env_.readRegistryValue(kMachine, kIdentity, c.name, &value); }));
    EXPECT_FALSE(status);
    EXPECT_EQ(status.code(), c.error);
    EXPECT_EQ(value, "unchanged");
  }
}

TEST_F(EnvRegistryTest, AValueFileMayHoldExactlyItsLimit) {
  sandbox().setRegistryValue(kMachine, kIdentity, "AtLimit", "abc");
  sandbox().setRegistryValue(kMachine, kIdentity, "OverLimit", "abcd");
  std::string value;
  ASSERT_TRUE(env_.readRegistryValue(kMachine, kIdentity, "AtLimit", &value, 4));
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(env_.readRegistryValue(kMachine, kIdentity, "OverLimit", &value, 4).code(),
            errorCodeFileTooLarge());
  EXPECT_EQ(value, "abc");
}

}  // namespace
}  // namespace platform
