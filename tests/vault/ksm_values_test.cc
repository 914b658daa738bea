// The vault API end to end on real vault files: the buffer protocol, the reconciliation of
// the two tables, values no key opens, deletes, argument checks, recovery and retry.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "support/faulty_sqlite_vfs.h"
#include "vault/db/ksd_key_store.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"
#include "vault_fixture.h"

namespace vaulttest {
namespace {

constexpr char kDomain[] = "Mirv";
// Records in these tests sit under this domain and sub-domain unless a test passes its own. The
// API addresses a record by domain, sub-domain and key together.
constexpr char kApp[] = "app";

// Owns one handle for a test.
class Handle {
 public:
  Handle() : ref_(ksm_createLibRef()) {}
  // The free is checked in the destructor, so it also runs when an ASSERT leaves the test early. A
  // scope around a Handle ends its use of the vault at a known point.
  ~Handle() { EXPECT_EQ(ksm_freeLibRef(&ref_), 0); }
  KsmLibRef* get() const { return ref_; }
  // Creation can answer null, and the constructor can't fail a test by itself, so tests assert the
  // handle before they use it.
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  KsmLibRef* ref_;
};

// The value by the two-call protocol; the status of the first failing call otherwise.
KsmResult read(KsmLibRef* ref, const char* key, std::string* value) {
  // With no buffer the first call only reports the size needed, terminator included: "secret"
  // gives 7. The second call takes that size as the buffer's capacity.
  uint32_t size = 0;
  KsmResult result = ksm_getValueForKey(ref, kDomain, kApp, key, nullptr, &size);
  if (result != kKsmSuccess) return result;
  // Filled with a non-zero byte, so a terminator found later was written by the call and was not
  // left over from the vector's zero initialization.
  std::vector<char> buffer(size, 'x');
  char* data = buffer.data();
  result = ksm_getValueForKey(ref, kDomain, kApp, key, &data, &size);
  // The caller's string is assigned on success only; after a failure it still holds what it held
  // before.
  if (result == kKsmSuccess) *value = std::string(buffer.data());
  return result;
}

using KsmValuesTest = VaultTest;

TEST_F(KsmValuesTest, BufferProtocol) {
  Handle handle;
  ASSERT_TRUE(handle);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.k", "secret"), kKsmSuccess);

  uint32_t size = 0;
  EXPECT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", nullptr, &size), 0);
  // Six characters of "secret" and the terminator.
  EXPECT_EQ(size, 7u);

  // The size from the first call, 7, is still in |size| and is exactly the capacity here, so a
  // buffer with no byte to spare must be accepted.
  char exact[7];
  char* data = exact;
  EXPECT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", &data, &size), 0);
  EXPECT_STREQ(exact, "secret");

  // Five question marks and their terminator fill 6 bytes, one fewer than needed. The size goes in
  // as 6 and must come back as 7, and the unchanged marks show that no partial value was written.
  char small[6] = "?????";
  data = small;
  size = sizeof small;
  EXPECT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", &data, &size),
            kKsmErrBufferTooSmall);
  EXPECT_EQ(size, 7u);
  EXPECT_STREQ(small, "?????");
  EXPECT_TRUE(log().contains("50 KSM: Insufficient buffer size...in ksm_getValueForKey"));

  // A buffer address that leads nowhere is refused, not written through.
  data = nullptr;
  // Ten bytes would be enough for the 7 needed, so the refusal comes from the null address and not
  // from the size.
  size = 10;
  EXPECT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", &data, &size),
            kKsmErrInvalidArgs);
}

// Another process may write a longer value between the size call and the read call: the
// read call still answers the value its size was given for.
TEST_F(KsmValuesTest, TheReadCallAnswersTheValueTheSizeCallFound) {
  Handle handle;
  ASSERT_TRUE(handle);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.k", "short"), 0);
  uint32_t size = 0;
  ASSERT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", nullptr, &size), 0);
  {
    // The second handle is freed at the end of this scope, so its write is complete before the
    // first handle makes its read call.
    Handle other;  // the other writer
    ASSERT_EQ(ksm_setValueForKey(other.get(), kDomain, kApp, "default.k", "much longer value"), 0);
  }
  // The size was given for "short", so the buffer has 6 bytes. The newer text needs 18 and would
  // not fit: the call can only succeed by answering the value kept in the handle since the size
  // call.
  std::vector<char> buffer(size);
  char* data = buffer.data();
  ASSERT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", &data, &size), 0);
  EXPECT_STREQ(buffer.data(), "short");
  // The next read is a read of its own.
  std::string value;
  // The read call above used up the kept value, so this size call goes back to the file and finds
  // the other handle's text.
  EXPECT_EQ(read(handle.get(), "default.k", &value), 0);
  EXPECT_EQ(value, "much longer value");
}

// The plain text a size call keeps for the read call is overwritten where it lies when it
// is let go: taken by the read call, dropped by a change, or with the handle (whose
// destructor clears it the same way).
TEST_F(KsmValuesTest, ThePlainTextKeptBetweenTheTwoCallsIsWiped) {
  const std::string secret(100, 's');  // beyond any in-place buffer of a string
  Handle handle;
  ASSERT_TRUE(handle);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.k", secret.c_str()), 0);
  // Each entry ends the life of the kept text in a different way, and each runs after a fresh size
  // call. The order matters: the set of default.o comes before the delete of the same key. The
  // last entry clears the kept read directly, because freeing the handle would take away the
  // object under test.
  const std::function<void()> letGo[] = {
      [&] {
        std::vector<char> buffer(secret.size() + 1);
        char* data = buffer.data();
        uint32_t size = static_cast<uint32_t>(buffer.size());
        ASSERT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", &data, &size), 0);
        EXPECT_EQ(std::string(buffer.data()), secret);
      },
      [&] { ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.o", "v"), 0); },
      [&] { ASSERT_EQ(ksm_deleteRecordForFields(handle.get(), kDomain, kApp, "default.o"), 0); },
      [&] { handle.get()->pendingRead.clear(); },
  };
  for (const auto& release : letGo) {
    uint32_t size = 0;
    ASSERT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.k", nullptr, &size), 0);
    // A reference and not a copy: a copied string would have its own storage, and the bytes
    // checked below would not be those the handle held.
    const String& kept = handle.get()->pendingRead.value();
    ASSERT_EQ(kept, secret);
    // The address has to be taken before the release, as the kept string no longer leads to the
    // old text afterwards.
    const char* bytes = kept.data();
    release();
    // Built with an explicit length, since a string made from the pointer alone would stop at the
    // first zero and compare as empty. All 100 bytes must be zero.
    EXPECT_EQ(std::string(bytes, secret.size()), std::string(secret.size(), '\0'));
  }
}

// While another process holds the write lock past the runner's retries, a read that must
// rewrite records cannot take its transaction and fails: its reconciliation must not run
// outside one. A read with nothing to rewrite needs only the shared lock and answers.
TEST_F(KsmValuesTest, AReadThatCannotBeginItsTransactionFails) {
  {
    Handle writer;
    // The API writes both tables, so default.k is already the same in each and a later read of it
    // has nothing to rewrite.
    ASSERT_EQ(ksm_setValueForKey(writer.get(), kDomain, kApp, "default.k", "secret"), 0);
  }
  {
    RawVault raw(localVaultPath());
    // Present in ksm_data alone, so reading it means writing the ksm_data_v2 record too, and that
    // needs the write lock.
    raw.insert("ksm_data", {kDomain, kApp, "default.old", encryptUnder(vaultKeys().key2, "old")});
  }
  // An idle connection kept for reuse would have been opened through the ordinary file system.
  // Closing it makes the next handle open a new one through the faulty one.
  ksm_closeIdleSessions();
  testsupport::FaultySqliteVfs vfs;
  {
    Handle handle;  // its connection goes through the faulty file system
    ASSERT_TRUE(handle);
    // Set only after the handle is open, so that opening is not what meets the lock.
    vfs.holdLockElsewhere("ksm.db");
    // Sleeps recorded so far are dropped, so the total below belongs to this one read: at least 6
    // waits of 500 ms, 3000 ms in all, before it gives up.
    env().clearSleeps();
    uint32_t size = 0;
    EXPECT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.old", nullptr, &size),
              kKsmErrFailed);
    EXPECT_GE(env().sleptMillis(), 6 * 500);
    EXPECT_TRUE(log().contains(
        "40 KSM: Failed in beginning the read transaction in ksm_getValueForKey with error as: "
        "14"));
    std::string value;
    EXPECT_EQ(read(handle.get(), "default.k", &value), 0);
    EXPECT_EQ(value, "secret");
    // With the lock gone the same handle must succeed: the failed read may leave neither an open
    // transaction nor a half-made rewrite behind.
    vfs.clear();
    EXPECT_EQ(read(handle.get(), "default.old", &value), 0);
    EXPECT_EQ(value, "old");
  }
  ksm_closeIdleSessions();  // no connection outlives the file system it was opened through
  RawVault raw(localVaultPath());
  EXPECT_EQ(decryptUnder(vaultKeys().key2,
                         raw.value("ksm_data_v2", kDomain, kApp, "default.old").value_or("")),
            "old");
}

TEST_F(KsmValuesTest, StoredValueIsTheCipherTextUnderKey2AndAnEmptyValueIsStoredAsIs) {
  Handle handle;
  ASSERT_TRUE(handle);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.k", "secret"), 0);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.empty", ""), 0);
  RawVault raw(localVaultPath());
  const std::string key2 = vaultKeys().key2;
  ASSERT_FALSE(key2.empty());
  // Compared as cipher text, which works because encrypting the same text under the same key gives
  // the same bytes.
  EXPECT_EQ(raw.value("ksm_data_v2", kDomain, kApp, "default.k"), encryptUnder(key2, "secret"));
  EXPECT_EQ(raw.value("ksm_data", kDomain, kApp, "default.k"), encryptUnder(key2, "secret"));
  // The stored value is an optional, so this also tells an empty record from a missing one, which
  // would be nullopt.
  EXPECT_EQ(raw.value("ksm_data_v2", kDomain, kApp, "default.empty"), "");

  uint32_t size = 0;
  EXPECT_EQ(ksm_getValueForKey(handle.get(), kDomain, kApp, "default.empty", nullptr, &size), 0);
  EXPECT_EQ(size, 1u);
  // Starts as something other than empty, so the check below shows that the read really assigned
  // the empty value.
  std::string value = "x";
  EXPECT_EQ(read(handle.get(), "default.empty", &value), 0);
  EXPECT_EQ(value, "");
}

TEST_F(KsmValuesTest, LegacyOnlyValueUnderKey1IsReturnedAndRewrittenUnderKey2) {
  Handle handle;
  ASSERT_TRUE(handle);
  const VaultKeys keys = vaultKeys();
  ASSERT_FALSE(keys.key1.empty());
  {
    RawVault raw(localVaultPath());
    // Placed in ksm_data only and under key1, so the read has to fall back to the older table and
    // the older key at once.
    raw.insert("ksm_data", {kDomain, kApp, "default.old", encryptUnder(keys.key1, "from before")});
  }
  std::string value;
  EXPECT_EQ(read(handle.get(), "default.old", &value), 0);
  EXPECT_EQ(value, "from before");
  RawVault raw(localVaultPath());
  EXPECT_EQ(
      decryptUnder(keys.key2, raw.value("ksm_data_v2", kDomain, kApp, "default.old").value_or("")),
      "from before");
  // The legacy record was under key1 before the read. Being equal to the current one shows that it
  // was rewritten under key2 as well.
  EXPECT_EQ(raw.value("ksm_data", kDomain, kApp, "default.old"),
            raw.value("ksm_data_v2", kDomain, kApp, "default.old"));
}

// A value whose legacy copy is gone (an older writer deleted it there alone) is read and
// written again, which puts the copy back.
TEST_F(KsmValuesTest, ACurrentOnlyValueGetsItsLegacyCopyBack) {
  Handle handle;
  ASSERT_TRUE(handle);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.k", "secret"), 0);
  RawVault(localVaultPath()).exec("DELETE FROM ksm_data WHERE key = 'default.k'");
  // Confirms the starting point: without it, a copy that was never removed would make the test
  // pass for nothing.
  ASSERT_EQ(RawVault(localVaultPath()).value("ksm_data", kDomain, kApp, "default.k"), std::nullopt);
  std::string value;
  EXPECT_EQ(read(handle.get(), "default.k", &value), 0);
  EXPECT_EQ(value, "secret");
  RawVault raw(localVaultPath());
  EXPECT_EQ(raw.value("ksm_data", kDomain, kApp, "default.k"),
            raw.value("ksm_data_v2", kDomain, kApp, "default.k"));
}

TEST_F(KsmValuesTest, WhenTheTablesDisagreeTheLegacyValueWins) {
  Handle handle;
  ASSERT_TRUE(handle);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.k", "current"), 0);
  const std::string key2 = vaultKeys().key2;
  {
    RawVault raw(localVaultPath());
    // Replaces the legacy copy alone. The tables now hold "current" in ksm_data_v2 and "legacy" in
    // ksm_data, both readable under key2, so only the precedence rule decides.
    raw.insert("ksm_data", {kDomain, kApp, "default.k", encryptUnder(key2, "legacy")});
  }
  std::string value;
  EXPECT_EQ(read(handle.get(), "default.k", &value), 0);
  EXPECT_EQ(value, "legacy");
  RawVault raw(localVaultPath());
  EXPECT_EQ(decryptUnder(key2, raw.value("ksm_data_v2", kDomain, kApp, "default.k").value_or("")),
            "legacy");
}

TEST_F(KsmValuesTest, ValueNoKeyOpensAnswersMinus10AndItsRecordIsKept) {
  Handle handle;
  ASSERT_TRUE(handle);
  const std::string foreign = encryptUnder(std::string(32, 'Z'), "elsewhere");
  {
    RawVault raw(localVaultPath());
    raw.insert("ksm_data_v2", {kDomain, kApp, "default.lost", foreign});  // mirrored
  }
  std::string value;
  EXPECT_EQ(read(handle.get(), "default.lost", &value), kKsmErrValueDiscarded);
  // Asked twice on purpose: had the first read removed the record, the second would answer
  // kKsmErrNoRecord.
  EXPECT_EQ(read(handle.get(), "default.lost", &value), kKsmErrValueDiscarded);
  RawVault raw(localVaultPath());
  EXPECT_EQ(raw.value("ksm_data_v2", kDomain, kApp, "default.lost"), foreign);
  EXPECT_EQ(raw.value("ksm_data", kDomain, kApp, "default.lost"), foreign);
}

TEST_F(KsmValuesTest, MissingValueAnswersNoRecord) {
  Handle handle;
  ASSERT_TRUE(handle);
  std::string value;
  EXPECT_EQ(read(handle.get(), "default.none", &value), kKsmErrNoRecord);
  EXPECT_TRUE(log().contains("30 KSM: No Record found for the input fields in ksm_getValueForKey"));
}

TEST_F(KsmValuesTest, DeleteWithNullKeyRemovesTheWholeGroupFromBothTables) {
  Handle handle;
  ASSERT_TRUE(handle);
  for (const char* key : {"p.a", "p.b"}) {
    ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, key, "v"), 0);
  }
  // Same domain and same key but another sub-domain: this record must survive the group delete.
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, "other", "p.a", "v"), 0);
  {
    RawVault raw(localVaultPath());  // a value an older writer left in ksm_data only
    // A delete that went by ksm_data_v2 alone would miss p.c, and a later read would bring it back
    // from the legacy table.
    raw.insert("ksm_data", {kDomain, kApp, "p.c", encryptUnder(vaultKeys().key2, "v")});
  }
  // A null key stands for the whole domain and sub-domain group, while an empty key is refused as
  // an invalid argument.
  EXPECT_EQ(ksm_deleteRecordForFields(handle.get(), kDomain, kApp, nullptr), kKsmSuccess);
  RawVault raw(localVaultPath());
  for (const char* table : {"ksm_data_v2", "ksm_data"}) {
    const std::vector<Row> rows = raw.rows(table);
    ASSERT_EQ(rows.size(), 1u) << table;
    EXPECT_EQ(rows[0].subDomain + "|" + rows[0].key, "other|p.a") << table;
  }
  std::string value;
  EXPECT_EQ(read(handle.get(), "p.c", &value), kKsmErrNoRecord);
}

TEST_F(KsmValuesTest, InvalidArgumentsAnswerMinus3WithTheirOwnMessage) {
  Handle handle;
  ASSERT_TRUE(handle);
  KsmLibRef* ref = handle.get();
  uint32_t size = 0;
  // Each case spoils one argument and leaves the others valid, so the expected line names the
  // check that refused it.
  const struct {
    const char* name;
    std::function<KsmResult()> call;
    const char* line;
  } cases[] = {
      {"get null handle",
       [&] { return ksm_getValueForKey(nullptr, "d", "s", "k", nullptr, &size); },
       "40 KSM: Invalid arguments in get value for key...in ksm_getValueForKey"},
      {"get null size", [&] { return ksm_getValueForKey(ref, "d", "s", "k", nullptr, nullptr); },
       "40 KSM: Invalid arguments in get value for key...in ksm_getValueForKey"},
      {"get domain", [&] { return ksm_getValueForKey(ref, "", "s", "k", nullptr, &size); },
       "40 KSM: Invalid domain to getValForKey"},
      {"get sub", [&] { return ksm_getValueForKey(ref, "d", "", "k", nullptr, &size); },
       "40 KSM: Invalid sub domain to getValForKey"},
      {"get key", [&] { return ksm_getValueForKey(ref, "d", "s", "", nullptr, &size); },
       "40 KSM: Invalid key to getValForKey"},
      {"set null value", [&] { return ksm_setValueForKey(ref, "d", "s", "k", nullptr); },
       "50 KSM: Invalid arguments in set value for key..."},
      {"set domain", [&] { return ksm_setValueForKey(ref, "", "s", "k", "v"); },
       "40 KSM: Invalid domain to setValForKey"},
      {"set sub", [&] { return ksm_setValueForKey(ref, "d", "", "k", "v"); },
       "40 KSM: Invalid sub domain to setValForKey"},
      {"set key", [&] { return ksm_setValueForKey(ref, "d", "s", "", "v"); },
       "40 KSM: Invalid key to setValForKey"},
      {"delete null sub", [&] { return ksm_deleteRecordForFields(ref, "d", nullptr, "k"); },
       "50 KSM: Invalid arguments to ksm_deleteRecordForFields..."},
      {"delete domain", [&] { return ksm_deleteRecordForFields(ref, "", "s", "k"); },
       "40 KSM: Invalid domain to ksm_deleteRecordForFields"},
      {"delete sub", [&] { return ksm_deleteRecordForFields(ref, "d", "", "k"); },
       "40 KSM: Invalid subDomain to ksm_deleteRecordForFields"},
      {"delete empty key", [&] { return ksm_deleteRecordForFields(ref, "d", "s", ""); },
       "40 KSM: Invalid key to ksm_deleteRecordForFields"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases expect the same line, such as the null handle and the null size. Without
    // clearing, the line of an earlier case would satisfy a later one.
    log().clear();
    EXPECT_EQ(c.call(), kKsmErrInvalidArgs);
    EXPECT_TRUE(log().contains(c.line));
  }
}

TEST_F(KsmValuesTest, ADamagedFileIsRecreatedAndTheWriteMadeOnceMore) {
  Handle handle;
  ASSERT_TRUE(handle);
  ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.a", "1"), 0);
  {
    // The file is overwritten in place while the handle is still open, so the damage is first met
    // by the next write and not when opening.
    std::ofstream garbage(localVaultPath(), std::ios::binary | std::ios::trunc);
    garbage << std::string(8192, '\x5a');
  }
  log().clear();
  // The caller sees only the final success. The log lines below are what show that the first
  // attempt failed and that the write was repeated after recovery.
  EXPECT_EQ(ksm_setValueForKey(handle.get(), kDomain, kApp, "default.b", "2"), kKsmSuccess);
  EXPECT_TRUE(log().contains("30 KSM: _ksm_handle_KSDReturnedStatus called with ksdStatus as:18"));
  EXPECT_TRUE(log().contains(
      "30 KSM: Initial call to ksd_setValueWithFields was a failure, retrying after recovery"));
  std::string value;
  EXPECT_EQ(read(handle.get(), "default.b", &value), 0);
  EXPECT_EQ(value, "2");
}

TEST_F(KsmValuesTest, StatusHandlerAnswersRetryForAPermissionFailureWithoutTouchingTheFile) {
  Handle handle;
  ASSERT_TRUE(handle);
  const std::string before = sandbox().readFile("data/Varnell/Brume/ksm.db");
  // True tells the caller to try again and false tells it not to. Neither status may lead to
  // recreating the file, hence the byte-for-byte comparison and the check that the connection is
  // still there.
  EXPECT_TRUE(_ksm_handle_KSDReturnedStatus(handle.get(), kKsdErrAuth));
  EXPECT_FALSE(_ksm_handle_KSDReturnedStatus(handle.get(), kKsdErrBusy));
  EXPECT_EQ(sandbox().readFile("data/Varnell/Brume/ksm.db"), before);
  EXPECT_NE(handle.get()->session.connection, nullptr);
}

TEST_F(KsmValuesTest, NamesAndValuesOfEveryKindRoundTrip) {
  Handle handle;
  ASSERT_TRUE(handle);
  // Quotes, the LIKE wildcards, a fragment of SQL, markup, control characters, a four-byte UTF-8
  // character and a value of 1 MiB. None contains a zero byte, which would end a C string early.
  const std::string texts[] = {
      "it's \"quoted\"", "100% _under_",           "x'); DROP TABLE ksm_data;--", "<a>&amp;</a>",
      "tab\there\x01",   "\xF0\x9F\x98\x80 smile", std::string(1 << 20, 'v')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    // The text also serves as the key, cut to 100 bytes, and as the sub-domain, cut to 50, so
    // names meet the same characters as values while the 1 MiB text is long only as a value.
    const std::string key = "p." + text.substr(0, 100);
    ASSERT_EQ(ksm_setValueForKey(handle.get(), kDomain, text.substr(0, 50).c_str(), key.c_str(),
                                 text.c_str()),
              0);
    uint32_t size = 0;
    ASSERT_EQ(ksm_getValueForKey(handle.get(), kDomain, text.substr(0, 50).c_str(), key.c_str(),
                                 nullptr, &size),
              0);
    std::vector<char> buffer(size);
    char* data = buffer.data();
    ASSERT_EQ(ksm_getValueForKey(handle.get(), kDomain, text.substr(0, 50).c_str(), key.c_str(),
                                 &data, &size),
              0);
    EXPECT_EQ(std::string(buffer.data()), text);
  }
  RawVault raw(localVaultPath());
  // One row for each text: no two names fell together, and the table outlived the text that spells
  // out a DROP TABLE.
  EXPECT_EQ(raw.rows("ksm_data").size(), std::size(texts));
}

}  // namespace
}  // namespace vaulttest
