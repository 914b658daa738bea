// Another user never gets a descriptor of the vault file while it is made. A process of
// its own (fork, then the other user's ids), so POSIX only.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/vault_support.h"
#include "vault/db/ksd_session.h"

namespace {

using namespace vaultsupport;

// The process umask for one test.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

using KsdSessionTest = VaultSandboxTest;

// Another user loops on opening the file while it is made, again and again, in a folder
// that lets it look in: it never gets a descriptor. (Before, the file was made with the
// usual rights, closed and only then narrowed.)
TEST_F(KsdSessionTest, AnotherUserRacingTheCreationGetsNoDescriptor) {
  constexpr uid_t kOtherUser = 65534;
  ScopedUmask usual(022);
  sandbox().makeDirectories("data/Varnell/Brume");
  const std::string folder = sandbox().path("data/Varnell/Brume");
  ASSERT_TRUE(platform::defaultEnv().setPermissions(folder, 0755));
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Bits of the exit status: 1 a descriptor was had, 2 the file was met and refused,
    // 4 the other user could not be become.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(stop[1]);
    if (folderFd < 0 || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
        ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
      ::_exit(4);
    }
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    int seen = 0;
    char byte;
    while (::read(stop[0], &byte, 1) < 0) {
      const int fd = ::openat(folderFd, "ksm.db", O_RDONLY | O_NOFOLLOW);
      if (fd >= 0) {
        seen |= 1;
        ::close(fd);
      } else if (errno == EACCES) {
        seen |= 2;
      }
    }
    ::_exit(seen);
  }
  ::close(stop[0]);
  for (int round = 0; round < 200; ++round) {
    {
      KsdSession session;
      ASSERT_EQ(openVault(session), kKsdSuccess);
      ASSERT_EQ(ksd_closeSession(session), kKsdSuccess);
    }
    ASSERT_EQ(::unlink(dbPath().c_str()), 0);
  }
  ASSERT_EQ(::write(stop[1], "x", 1), 1);
  ::close(stop[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "the other user could not be become";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the other user had a descriptor";
  EXPECT_NE(WEXITSTATUS(status) & 2, 0) << "the race never met the file";
}

}  // namespace
