// A module's version on Linux: the ".version" text file beside it.
#include "platform/posix/file_version_posix.h"

#include <gtest/gtest.h>

#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

TEST(FileVersionPosixTest, TheVersionFileIsNamedAfterTheModule) {
  struct Case {
    const char* module;
    const char* versionFile;
  } cases[] = {
      {"/opt/Pexa/Quillane.exe", "/opt/Pexa/Quillane.version"},
      {"/opt/lib/libx.so.1", "/opt/lib/libx.so.version"},
      {"/opt/bin/host", "/opt/bin/host.version"},
      {"/opt/v1.2/host", "/opt/v1.2/host.version"},  // a dot of the folder is no extension
      {"/opt/.hidden", "/opt/.hidden.version"},
  };
  for (const Case& c : cases) EXPECT_EQ(posix::versionFileOf(c.module), c.versionFile);
}

TEST(FileVersionPosixTest, OnlyAFirstLineOfFourSmallNumbersIsAVersion) {
  struct Case {
    const char* text;
    bool read;
    FileVersion version;
  } cases[] = {
      {"10.2.0.77\n", true, {10, 2, 0, 77}},
      {"1.2.3.4\r\nnotes", true, {1, 2, 3, 4}},
      {"65535.0.0.65535", true, {65535, 0, 0, 65535}},
      {"65536.0.0.0", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4x", false, {}},
      {"1.2.3.4 ", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FileVersion version;
    ASSERT_EQ(posix::parseFileVersion(c.text, &version), c.read);
    if (!c.read) continue;
    EXPECT_EQ(version.major, c.version.major);
    EXPECT_EQ(version.minor, c.version.minor);
    EXPECT_EQ(version.build, c.version.build);
    EXPECT_EQ(version.revision, c.version.revision);
  }
}

class EnvFileVersionTest : public SandboxTest {};

TEST_F(EnvFileVersionTest, MissingAndMalformedVersionFilesAreTold) {
  Env& env = defaultEnv();
  const std::string module = sandbox().path("Pexa/Quillane.exe");
  FileVersion version;
  version.major = 9;
  EXPECT_EQ(env.fileVersion(module, &version).kind(), ErrorKind::kNotFound);
  sandbox().writeFile("Pexa/Quillane.version", "ten\n");
  EXPECT_EQ(env.fileVersion(module, &version).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(version.major, 9u);  // left alone
  sandbox().writeFile("Pexa/Quillane.version", "10.2.0.77\n");
  ASSERT_TRUE(env.fileVersion(module, &version));
  EXPECT_EQ(version.major, 10u);
  EXPECT_EQ(version.revision, 77u);
}

}  // namespace
}  // namespace platform
