// The vault file's descriptors in the host's process, counted through /proc/self/fd.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "vault_e2e.h"

namespace e2e {
namespace {

// Descriptors of this process open on |path|.
int descriptorsOpenOn(const std::string& path) {
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) == nullptr) return -1;
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target, length) == real) ++count;
  }
  return count;
}

// Between operations the vault's connection stays open for the next one; the extension's
// finalize closes it, so that a host that unloads the library keeps no file open.
TEST_F(VaultE2eTest, FinalizeClosesTheVaultFile) {
  ASSERT_EQ(setEncrypted(u"k", u"v"), u"Success");
  const std::string path = sandbox().path("data/Varnell/Brume/ksm.db");
  EXPECT_EQ(descriptorsOpenOn(path), 1);
  initialised_ = false;
  ASSERT_EQ(extension().finalize(wide(u"bye")), 1);
  EXPECT_EQ(descriptorsOpenOn(path), 0);
}

}  // namespace
}  // namespace e2e
