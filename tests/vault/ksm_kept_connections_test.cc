// Connections kept between handles: a handle after another on the same file needs no new
// open, and a kept connection is never used on a file that is no longer the one it opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/faulty_sqlite_vfs.h"
#include "vault/db/ksd_idle_connections.h"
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

}  // namespace
}  // namespace vaulttest
