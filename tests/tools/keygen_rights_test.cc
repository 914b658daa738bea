// tavconfig-sign keygen, run in-process under an Env that records every file it opens for
// writing: the private key file is the owner's alone from the call that creates it, so that
// no other user can open it before its first byte is written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"
#include "support/sandbox.h"
#include "tavconfig-sign/signing_commands.h"

namespace {

struct OpenedForWriting {
  std::string path;
  platform::Access access;
};

class RecordingEnv : public platform::EnvWrapper {
 public:
  explicit RecordingEnv(platform::Env* target) : EnvWrapper(target) {}
  platform::Status openWritable(const std::string& path, platform::OpenMode mode,
                                std::unique_ptr<platform::WritableFile>* file,
                                platform::Access access) override {
    const platform::Status status = EnvWrapper::openWritable(path, mode, file, access);
    if (status) opened.push_back({path, access});
    return status;
  }
  int permissionChanges = 0;
  platform::Status makeOwnerOnly(const std::string& path) override {
    ++permissionChanges;
    return EnvWrapper::makeOwnerOnly(path);
  }
  platform::Status setPermissions(const std::string& path, uint32_t mode) override {
    ++permissionChanges;
    return EnvWrapper::setPermissions(path, mode);
  }
  std::vector<OpenedForWriting> opened;
};

class KeygenRightsTest : public testsupport::SandboxTest {};

TEST_F(KeygenRightsTest, ThePrivateKeyIsTheOwnersAloneFromItsCreation) {
  RecordingEnv recording(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&recording);
  const std::string privateKey = sandbox().path("tmp/signing.der");
  const std::string publicKey = sandbox().path("tmp/signing.pub.der");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(tavconfig_sign::keygen(privateKey, publicKey, tavconfig_sign::KeygenOutput::kReport,
                                   out, err),
            0)
      << err.str();

  ASSERT_EQ(recording.opened.size(), 2u);
  EXPECT_EQ(recording.opened[0].path, privateKey);
  EXPECT_EQ(recording.opened[0].access, platform::Access::kOwnerOnly);
  EXPECT_EQ(recording.opened[1].path, publicKey);
  EXPECT_EQ(recording.opened[1].access, platform::Access::kUsual);
  // Never made wider first and narrowed after.
  EXPECT_EQ(recording.permissionChanges, 0);

  // A second run refuses, with the name of the file it would overwrite, and writes nothing.
  recording.opened.clear();
  const std::string before = sandbox().readFile("tmp/signing.der");
  std::ostringstream again;
  EXPECT_EQ(tavconfig_sign::keygen(privateKey, publicKey, tavconfig_sign::KeygenOutput::kReport,
                                   out, again),
            1);
  EXPECT_NE(again.str().find(privateKey + " exists; it is not overwritten"), std::string::npos)
      << again.str();
  EXPECT_TRUE(recording.opened.empty());
  EXPECT_EQ(sandbox().readFile("tmp/signing.der"), before);
}

}  // namespace
