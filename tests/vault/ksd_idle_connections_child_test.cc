// A kept connection and a forked child: the child shares its parent's open file, and must
// neither use nor close the connection.
#include <gtest/gtest.h>

#include "idle_connections_fixture.h"
#include "support/child_processes.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_session.h"

namespace vaulttest {
namespace {

class KsdIdleConnectionsChildTest : public IdleConnectionsTest {};

// A child process shares its parent's kept connections (the same open file): it never uses
// one, and never closes one, which would take the parent's locks with it.
TEST_F(KsdIdleConnectionsChildTest, AChildProcessNeverUsesItsParentsConnection) {
  KsdSession session;
  open(session);
  ASSERT_EQ(ksd_releaseSession(session), kKsdSuccess);
  ASSERT_EQ(ksd_idleConnectionCount(dbPath()), 1);
  EXPECT_TRUE(testsupport::runInProcessesOfThreads(1, 1, [&](int, int) {
    KsdSession inChild;
    return !ksd_resumeIdleConnection(inChild, dbPath()) && inChild.connection == nullptr;
  }));
  EXPECT_TRUE(resumed()) << "the parent's connection is still its own";
}

}  // namespace
}  // namespace vaulttest
