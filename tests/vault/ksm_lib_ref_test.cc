// Vault handles: COM balance on every path, keys before the first open, a vault that
// cannot be opened, and the read's one transaction.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/crypt_engine.h"
#include "platform/env.h"
#include "support/faulty_sqlite_vfs.h"
#include "vault/db/ksd_key_store.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"
#include "vault_fixture.h"

namespace vaulttest {
namespace {

using platform::ComInitResult;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

using KsmLibRefTest = VaultTest;

TEST_F(KsmLibRefTest, FreeOfNullIsZero) {
  KsmLibRef* ref = nullptr;
  EXPECT_EQ(ksm_freeLibRef(&ref), 0);
  EXPECT_EQ(ksm_freeLibRef(nullptr), 0);
}

TEST_F(KsmLibRefTest, ComIsGivenBackExactlyWhenItWasTaken) {
  platform::Env& env = platform::env();
  const int base = env.comReferences();
  // Taken and given back.
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(env.comReferences(), base + 1);
  EXPECT_EQ(ksm_freeLibRef(&ref), 0);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(env.comReferences(), base);

  // A thread in another apartment: nothing taken, so the host's own reference stays.
  ASSERT_EQ(env.comInitialize(), ComInitResult::kOk);  // the host's
  fault().setComInitResult(ComInitResult::kChangedMode);
  ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ksm_freeLibRef(&ref), 0);
  EXPECT_EQ(env.comReferences(), base + 1);
  env.comUninitialize();

  // Any other failure of the initialisation: no handle.
  fault().setComInitResult(ComInitResult::kFailed);
  EXPECT_EQ(ksm_createLibRef(), nullptr);
  EXPECT_EQ(env.comReferences(), base);
}

TEST_F(KsmLibRefTest, AVaultThatCannotBeOpenedGivesNoHandleAndBalancesCom) {
  const int base = platform::env().comReferences();
  fault().failAlways(Op::kCreateDirectory, ErrorKind::kAccessDenied);
  EXPECT_EQ(ksm_createLibRef(), nullptr);
  EXPECT_TRUE(log().contains("50 KSM: Failed opening ksm database session in ksm_createLibRef"));
  EXPECT_EQ(platform::env().comReferences(), base);
  EXPECT_FALSE(sandbox().exists("data/Varnell"));
}

TEST_F(KsmLibRefTest, AFileThatStaysBusyIsNeverDeleted) {
  {
    KsmLibRef* ref = ksm_createLibRef();
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(ksm_setValueForKey(ref, "Mirv", "app", "default.k", "v"), 0);
    ksm_freeLibRef(&ref);
  }
  const std::string before = sandbox().readFile("data/Varnell/Brume/ksm.db");
  testsupport::FaultySqliteVfs vfs;  // SQLite's own busy waits sleep through the quiet Env
  RawVault other(localVaultPath());
  other.exec("BEGIN EXCLUSIVE");  // another process writing for ever
  EXPECT_EQ(ksm_createLibRef(), nullptr);
  other.exec("ROLLBACK");
  EXPECT_EQ(sandbox().readFile("data/Varnell/Brume/ksm.db"), before);
  EXPECT_GT(env().sleptMillis(), 0);  // the runner waited, without real seconds
}

TEST_F(KsmLibRefTest, KeysExistBeforeTheFirstOpenSoALegacyFileIsCopiedAtOnce) {
  // The key1 of this machine: the key of the last fixed-disk serial.
  std::string key1;
  const std::string serial = *MachineFacts().disks.back().serial;
  ASSERT_TRUE(CryptEngine().generateUserKey(NativeString(serial.begin(), serial.end()), key1));
  sandbox().makeDirectories("data/Varnell/Brume");
  writeLegacyVault(localVaultPath());
  {
    RawVault raw(localVaultPath());
    raw.insert("ksm_data", {"Mirv", "app", "default.k", encryptUnder(key1, "kept")});
  }
  newProcess();
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  ksm_freeLibRef(&ref);
  RawVault raw(localVaultPath());
  EXPECT_EQ(decryptUnder(vaultKeys().key2,
                         raw.value("ksm_data_v2", "Mirv", "app", "default.k").value_or("")),
            "kept");
}

// Each statement as it starts running; the starts of trigger programs are skipped.
int collectStatements(unsigned /*type*/, void* context, void* statement, void* sql) {
  if (std::string(static_cast<const char*>(sql)).rfind("--", 0) == 0) return 0;
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  if (expanded != nullptr) static_cast<std::vector<std::string>*>(context)->push_back(expanded);
  sqlite3_free(expanded);
  return 0;
}

// The statements of one size call of |key| on |ref|'s connection.
std::vector<std::string> statementsOfARead(KsmLibRef* ref, const char* key,
                                           KsmResult expected = kKsmSuccess) {
  std::vector<std::string> statements;
  sqlite3_trace_v2(ref->session.connection, SQLITE_TRACE_STMT, collectStatements, &statements);
  uint32_t size = 0;
  EXPECT_EQ(ksm_getValueForKey(ref, "Mirv", "app", key, nullptr, &size), expected);
  sqlite3_trace_v2(ref->session.connection, 0, nullptr, nullptr);
  return statements;
}

constexpr char kSnapshotBegin[] = "BEGIN TRANSACTION \"getValueTransaction\"";
constexpr char kRewriteBegin[] = "BEGIN IMMEDIATE TRANSACTION \"getValueTransaction\"";
constexpr char kReadEnd[] = "END TRANSACTION \"getValueTransaction\"";

bool isSelect(const std::string& statement) { return statement.rfind("SELECT", 0) == 0; }

TEST_F(KsmLibRefTest, AReadAndItsRewritesAreOneTransaction) {
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  {
    RawVault raw(localVaultPath());
    raw.insert("ksm_data", {"Mirv", "app", "default.k", encryptUnder(vaultKeys().key1, "v")});
  }
  const std::vector<std::string> statements = statementsOfARead(ref, "default.k");
  ksm_freeLibRef(&ref);

  // The snapshot's selects, then both selects again and the rewrite under the write lock.
  const auto begin = std::find(statements.begin(), statements.end(), kRewriteBegin);
  ASSERT_NE(begin, statements.end()) << ::testing::PrintToString(statements);
  ASSERT_EQ(statements.front(), kSnapshotBegin);
  for (auto it = statements.begin(); it != begin; ++it) {
    EXPECT_TRUE(*it == kSnapshotBegin || *it == kReadEnd || isSelect(*it)) << *it;
  }
  const std::vector<std::string> rewrite(begin, statements.end());
  EXPECT_EQ(rewrite.back(), kReadEnd);
  int writes = 0;
  size_t selectsBeforeWrite = 0;
  for (const std::string& statement : rewrite) {
    EXPECT_EQ(statement.find("setValueTransaction"), std::string::npos) << statement;
    EXPECT_NE(statement, kSnapshotBegin);
    if (statement.rfind("INSERT OR REPLACE INTO ksm_data_v2", 0) == 0) ++writes;
    if (isSelect(statement) && writes == 0) ++selectsBeforeWrite;
  }
  EXPECT_EQ(writes, 1) << ::testing::PrintToString(statements);
  EXPECT_GE(selectsBeforeWrite, 2u) << ::testing::PrintToString(rewrite);
  EXPECT_EQ(std::count(rewrite.begin(), rewrite.end(), kReadEnd), 1);
}

// A read with nothing to reconcile takes no write lock: readers of other processes go on.
TEST_F(KsmLibRefTest, AReadWithNothingToReconcileIsOneSnapshot) {
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  ASSERT_EQ(ksm_setValueForKey(ref, "Mirv", "app", "default.k", "v"), 0);
  for (const char* key : {"default.k", "default.none"}) {
    const std::vector<std::string> statements = statementsOfARead(
        ref, key, std::string(key) == "default.k" ? kKsmSuccess : kKsmErrNoRecord);
    ASSERT_GE(statements.size(), 4u) << key;
    EXPECT_EQ(statements.front(), kSnapshotBegin) << key;
    EXPECT_EQ(statements.back(), kReadEnd) << key;
    for (size_t i = 1; i + 1 < statements.size(); ++i) {
      EXPECT_TRUE(isSelect(statements[i])) << statements[i];
    }
  }
  ksm_freeLibRef(&ref);
}

// A write answered "Success" survives a crash of the process or the machine: the rollback
// journal with a full sync at every commit.
TEST_F(KsmLibRefTest, SessionsUseTheRollbackJournalWithFullSync) {
  KsmLibRef* ref = ksm_createLibRef();
  ASSERT_NE(ref, nullptr);
  auto pragma = [&](const char* sql) {
    std::string result;
    sqlite3_exec(
        ref->session.connection, sql,
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "";
          return 0;
        },
        &result, nullptr);
    return result;
  };
  EXPECT_EQ(pragma("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(pragma("PRAGMA synchronous"), "2");  // FULL
  ksm_freeLibRef(&ref);
}

}  // namespace
}  // namespace vaulttest
