#pragma once
// The fixture of the kept connections' tests: sessions on the vault file through SQLite's
// own file system (a connection through another is never kept).
#include <gtest/gtest.h>

#include <string>

#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_session.h"
#include "vault_fixture.h"

namespace vaulttest {

class IdleConnectionsTest : public VaultTest {
 protected:
  std::string dbPath() { return localVaultPath(); }
  // A session opened on the vault file, as a handle's.
  void open(KsdSession& session) {
    ASSERT_EQ(ksd_initDbWithPath(session, dbPath(), true), kKsdSuccess);
  }
  // Whether a fresh session is given a kept connection.
  bool resumed() {
    KsdSession session;
    const bool handedOut = ksd_resumeIdleConnection(session, dbPath());
    if (handedOut) {
      EXPECT_EQ(ksd_releaseSession(session), kKsdSuccess);
    }
    return handedOut;
  }
};

}  // namespace vaulttest
