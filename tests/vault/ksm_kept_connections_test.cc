// Connections kept between handles: a handle after another on the same file needs no new
// open, and a kept connection is never used on a file that is no longer the one it opened.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/faulty_sqlite_vfs.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_key_store.h"
#include "vault/ksm_api.h"
#include "vault_fixture.h"

namespace vaulttest {
namespace {

constexpr char kDomain[] = "Mirv";
constexpr char kApp[] = "app";
constexpr char kSchemaChecked[] = "Schema version and schema compatibility version are same";

// One operation on a handle of its own, as the preference store makes them.
KsmResult setValue(const char* key, const char* value) {
  KsmLibRef* ref = ksm_createLibRef();
  if (ref == nullptr) return kKsmErrFailed;
  const KsmResult result = ksm_setValueForKey(ref, kDomain, kApp, key, value);
  EXPECT_EQ(ksm_freeLibRef(&ref), 0);
  return result;
}

KsmResult getValue(const char* key, std::string* value) {
  KsmLibRef* ref = ksm_createLibRef();
  if (ref == nullptr) return kKsmErrFailed;
  uint32_t size = 0;
  KsmResult result = ksm_getValueForKey(ref, kDomain, kApp, key, nullptr, &size);
  if (result == kKsmSuccess) {
    std::vector<char> buffer(size);
    char* data = buffer.data();
    result = ksm_getValueForKey(ref, kDomain, kApp, key, &data, &size);
    if (result == kKsmSuccess) *value = buffer.data();
  }
  EXPECT_EQ(ksm_freeLibRef(&ref), 0);
  return result;
}

using KeptConnectionTest = VaultTest;

TEST_F(KeptConnectionTest, HandlesAfterTheFirstUseItsConnection) {
  ASSERT_EQ(setValue("default.a", "1"), kKsmSuccess);  // makes the file
  ksm_closeIdleSessions();
  ASSERT_EQ(setValue("default.b", "2"), kKsmSuccess);  // opens it
  std::string value;
  ASSERT_EQ(getValue("default.a", &value), kKsmSuccess);
  EXPECT_EQ(value, "1");
  EXPECT_EQ(log().countContaining(kSchemaChecked), 1);

  // After the shutdown the next handle opens the file again.
  ksm_closeIdleSessions();
  ASSERT_EQ(getValue("default.b", &value), kKsmSuccess);
  EXPECT_EQ(value, "2");
  EXPECT_EQ(log().countContaining(kSchemaChecked), 2);
}

// Another process deleted the file (say, as damaged) and made a new one, or put another
// in its place: the kept connection still reads the old one and must not be used.
TEST_F(KeptConnectionTest, AFileReplacedAtThePathIsOpenedAfresh) {
  ASSERT_EQ(setValue("default.a", "old"), kKsmSuccess);
  const std::string path = localVaultPath();
  ASSERT_EQ(std::rename(path.c_str(), (path + ".elsewhere").c_str()), 0);

  std::string value;
  EXPECT_EQ(getValue("default.a", &value), kKsmErrNoRecord);
  ASSERT_EQ(setValue("default.a", "new"), kKsmSuccess);
  EXPECT_EQ(RawVault(path).rows("ksm_data_v2").size(), 1u);
  EXPECT_EQ(RawVault(path + ".elsewhere").rows("ksm_data_v2").size(), 1u);
  ASSERT_EQ(getValue("default.a", &value), kKsmSuccess);
  EXPECT_EQ(value, "new");
}

// A connection through another SQLite file system than the one now in use is not handed
// out, and one through a file system the program registered is never kept: it may be gone
// before the kept connection would be closed.
TEST_F(KeptConnectionTest, OnlyConnectionsOfTheFileSystemInUseAreHandedOut) {
  ASSERT_EQ(setValue("default.a", "1"), kKsmSuccess);  // kept, on SQLite's own
  {
    testsupport::FaultySqliteVfs vfs;
    vfs.failAlways(testsupport::FaultySqliteVfs::Op::kWrite, SQLITE_FULL, "ksm.db");
    EXPECT_NE(setValue("default.a", "2"), kKsmSuccess);
    EXPECT_GE(vfs.callCount(testsupport::FaultySqliteVfs::Op::kWrite), 1);
  }
  std::string value;
  ASSERT_EQ(getValue("default.a", &value), kKsmSuccess);  // the VFS is gone: no crash
  EXPECT_EQ(value, "1");
}

// The file restored in place (same inode, SQLite's backup API) from a legacy file: the
// kept connection is not handed out, so the open upgrades what is there now and reads its
// values. (Handed out, it skipped the schema step: every read answered "no record".)
TEST_F(KeptConnectionTest, AFileRestoredInPlaceWithAnotherSchemaIsOpenedAfresh) {
  ASSERT_EQ(setValue("default.a", "current"), kKsmSuccess);  // kept
  const std::string path = localVaultPath();
  const std::string legacy = path + ".legacy";
  writeLegacyVault(legacy);
  RawVault(legacy).insert(
      "ksm_data", {kDomain, kApp, "default.old", encryptUnder(vaultKeys().key1, "legacy value")});
  const platform::PathInfo before = platform::defaultEnv().pathInfo(path);
  {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    ASSERT_EQ(sqlite3_open_v2(legacy.c_str(), &from, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &to, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
    sqlite3_close(to);
    sqlite3_close(from);
  }
  ASSERT_EQ(platform::defaultEnv().pathInfo(path).inode, before.inode);
  std::string value;
  ASSERT_EQ(getValue("default.old", &value), kKsmSuccess);
  EXPECT_EQ(value, "legacy value");
  ASSERT_EQ(setValue("default.b", "2"), kKsmSuccess);
  EXPECT_EQ(RawVault(path).rows("ksm_data_v2").size(), 2u);
}

// Connections kept on the file are closed before it is deleted (here, found no database
// while another handle was open) and before it is moved to the roaming folder: an open
// handle blocks both on Windows.
TEST_F(KeptConnectionTest, KeptConnectionsAreClosedBeforeTheFileIsDeleted) {
  const std::string path = localVaultPath();
  ASSERT_EQ(setValue("default.a", "1"), kKsmSuccess);
  KsmLibRef* first = ksm_createLibRef();
  KsmLibRef* second = ksm_createLibRef();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(ksm_freeLibRef(&first), 0);
  ASSERT_EQ(ksd_idleConnectionCount(path), 1);
  {
    std::FILE* file = std::fopen(path.c_str(), "r+b");  // the same file, damaged in place
    ASSERT_NE(file, nullptr);
    std::fputs("this is no vault: no SQLite header", file);
    std::fclose(file);
  }
  int keptAtDelete = -1;
  fault().runBefore(platform::FaultInjectionEnv::Op::kRemoveFile, "ksm.db",
                    [&] { keptAtDelete = ksd_idleConnectionCount(path); });
  EXPECT_EQ(ksm_setValueForKey(second, kDomain, kApp, "default.b", "2"), kKsmSuccess);
  EXPECT_EQ(keptAtDelete, 0);
  ASSERT_EQ(ksm_freeLibRef(&second), 0);
  ASSERT_EQ(ksd_idleConnectionCount(path), 1);
}

TEST_F(KeptConnectionTest, KeptConnectionsAreClosedBeforeTheFileIsMoved) {
  const std::string path = localVaultPath();
  ASSERT_EQ(setValue("default.a", "1"), kKsmSuccess);
  ASSERT_EQ(ksd_idleConnectionCount(path), 1);
  setUserIdentitySwitch("1");
  int keptAtMove = -1;
  fault().runBefore(platform::FaultInjectionEnv::Op::kCreateSymlink, "ksm.db",
                    [&] { keptAtMove = ksd_idleConnectionCount(path); });
  ASSERT_EQ(setValue("default.c", "3"), kKsmSuccess);
  EXPECT_EQ(keptAtMove, 0);
  EXPECT_EQ(platform::defaultEnv().pathInfo(path).type, platform::PathType::kSymlink);
}

}  // namespace
}  // namespace vaulttest
