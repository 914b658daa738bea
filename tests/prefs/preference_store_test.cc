// Preference store: scopes, the queue of writes waiting for a person GUID, the vault
// seam, and many threads at once.
#include "prefs/preference_store.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <thread>

#include "config/host_log.h"
#include "platform/fault_injection_env.h"
#include "prefs_test_support.h"
#include "support/logging/host_log_capture.h"
#include "support/not_a_file.h"
#include "vault/ksm_api.h"

namespace prefstest {
namespace {

using prefs::PreferenceStore;

class PreferenceStoreTest : public PrefsTest {
 protected:
  std::string get(const std::string& key, bool global = false, bool encrypted = false) {
    NativeString out;
    EXPECT_EQ(store().copyValue(u"A", N(key), u"dflt", out, encrypted, global), 1);
    return U(out);
  }
};

TEST_F(PreferenceStoreTest, GlobalValuesUseTheDefaultScopeAndOthersThePerson) {
  EXPECT_EQ(store().setValue(u"A", u"k", u"global", false, true, true), PreferenceStore::kWritten);
  store().setPersonGuid(u"P1");
  EXPECT_EQ(store().setValue(u"A", u"k", u"mine", false, true, false), PreferenceStore::kWritten);
  EXPECT_EQ(get("k", true), "global");
  EXPECT_EQ(get("k"), "mine");
  EXPECT_TRUE(sandbox().exists(docRelative("A.default.prefs")));
  EXPECT_TRUE(sandbox().exists(docRelative("A.P1.prefs")));

  // Another person sees its own scope; nothing is moved.
  store().setPersonGuid(u"P2");
  EXPECT_EQ(get("k"), "dflt");
  EXPECT_EQ(store().clearValue(u"A", u"k", false, true), PreferenceStore::kWritten);
  EXPECT_EQ(get("k", true), "dflt");
}

TEST_F(PreferenceStoreTest, WritesBeforeThePersonAreQueuedAndReplayedInOrder) {
  HostLogCapture log;
  EXPECT_EQ(store().setValue(u"A", u"k", u"first", false, true, false), PreferenceStore::kQueued);
  EXPECT_EQ(store().setValue(u"A", u"k", u"second", false, false, false), PreferenceStore::kQueued);
  EXPECT_EQ(store().setValue(u"A", u"g", u"global", false, true, true), PreferenceStore::kWritten);
  EXPECT_TRUE(log.contains(
      40, "Global flag is false and pguid is not yet set. Queueing the setValue request"));
  EXPECT_FALSE(sandbox().exists(docRelative("A.P.prefs")));
  // Before the person is known a non-global read uses the empty scope and finds nothing.
  EXPECT_EQ(get("k"), "dflt");

  store().setPersonGuid(u"P");
  store().processPendingRequests(true);
  EXPECT_EQ(get("k"), "second");
  EXPECT_EQ(get("g", true), "global");
  EXPECT_EQ(sandbox().readFile(docRelative("A.P.prefs")),
            "<prefs><property key=\"k\">second</property></prefs>");
}

// A request that comes after the person is known never runs before the queued ones, even
// when it arrives before the replay.
TEST_F(PreferenceStoreTest, ALaterRequestIsNotOvertakenByTheReplay) {
  store().setValue(u"A", u"k", u"queued", false, true, false);
  store().setValue(u"A", u"gone", u"queued", false, true, false);
  store().setPersonGuid(u"P");
  EXPECT_EQ(store().setValue(u"A", u"k", u"latest", false, true, false), PreferenceStore::kWritten);
  EXPECT_EQ(store().clearValue(u"A", u"gone", false, false), PreferenceStore::kWritten);
  store().processPendingRequests(true);
  EXPECT_EQ(get("k"), "latest");
  EXPECT_EQ(get("gone"), "dflt");
}

TEST_F(PreferenceStoreTest, ClearBeforeThePersonFailsAndIsNotQueued) {
  HostLogCapture log;
  EXPECT_EQ(store().clearValue(u"A", u"k", false, false), PreferenceStore::kFailed);
  EXPECT_TRUE(log.contains(40, "Global flag is false and pguid is not yet set. Ignoring request"));
  store().setPersonGuid(u"P");
  EXPECT_EQ(store().setValue(u"A", u"k", u"v", false, true, false), PreferenceStore::kWritten);
  store().processPendingRequests(true);
  EXPECT_EQ(get("k"), "v");
}

TEST_F(PreferenceStoreTest, QueuedWritesAreDroppedAtShutdown) {
  store().setValue(u"A", u"k", u"queued", false, true, false);
  PreferenceStore::destroyInstance();
  PreferenceStore::createInstance();
  store().setPersonGuid(u"P");
  store().processPendingRequests(true);
  EXPECT_EQ(get("k"), "dflt");
  EXPECT_FALSE(sandbox().exists(docRelative("A.P.prefs")));
}

TEST_F(PreferenceStoreTest, AFailedReplayIsLoggedAndDropped) {
  HostLogCapture log;
  store().setValue(u"A", u"k", u"v", false, true, false);
  store().setValue(u"A", u"k2", u"v2", false, true, false);
  {
    platform::FaultInjectionEnv fault(&testsupport::baseEnv());
    platform::ScopedEnvOverride use(&fault);
    fault.failAlways(platform::FaultInjectionEnv::Op::kRename, platform::ErrorKind::kNoSpace);
    ASSERT_TRUE(store().setPersonGuid(u"P"));
    store().processPendingRequests(true);
  }
  EXPECT_TRUE(
      log.contains(50, "Processing pengin setValue requests. Failed to setValue for key = k"));
  EXPECT_TRUE(
      log.contains(50, "Processing pengin setValue requests. Failed to setValue for key = k2"));
  store().processPendingRequests(true);
  EXPECT_EQ(get("k"), "dflt");  // not retried
}

// Encrypted values live in the vault, plain ones in the documents, under the same names.
TEST_F(PreferenceStoreTest, EncryptedAndPlainValuesAreKeptApart) {
  store().setPersonGuid(u"P");
  ASSERT_EQ(store().setValue(u"A", u"k", u"plain", false, true, false), PreferenceStore::kWritten);
  EXPECT_EQ(store().setValue(u"A", u"k", u"secret", true, true, false), PreferenceStore::kWritten);
  EXPECT_EQ(get("k", false, true), "secret");
  EXPECT_EQ(get("k"), "plain");
  EXPECT_EQ(store().clearValue(u"A", u"k", true, false), PreferenceStore::kWritten);
  EXPECT_EQ(get("k", false, true), "dflt");
  EXPECT_EQ(get("k"), "plain");
  EXPECT_TRUE(sandbox().exists("data/Varnell/Brume/ksm.db"));
}

// A vault that cannot be opened: encrypted reads give the default, changes fail, and
// plain values are not touched.
TEST_F(PreferenceStoreTest, EncryptedValuesWithoutAVaultFollowTheFailureRules) {
  sandbox().makeDirectories("data/Varnell/Brume/ksm.db");  // no file can be opened there
  store().setPersonGuid(u"P");
  ASSERT_EQ(store().setValue(u"A", u"k", u"plain", false, true, false), PreferenceStore::kWritten);
  EXPECT_EQ(store().setValue(u"A", u"k", u"secret", true, true, false), PreferenceStore::kFailed);
  EXPECT_EQ(store().setValue(u"A", u"k", u"secret", true, true, true), PreferenceStore::kFailed);
  EXPECT_EQ(store().clearValue(u"A", u"k", true, false), PreferenceStore::kFailed);
  EXPECT_EQ(get("k", false, true), "dflt");
  EXPECT_EQ(get("k"), "plain");
  EXPECT_TRUE(sandbox().exists("data/Varnell/Brume/ksm.db"));  // left as it was
}

// The store's own lines, in order; a replayed write logs as the write it replays, with the
// flags it was queued with.
TEST_F(PreferenceStoreTest, EachOperationLogsItsLine) {
  HostLogCapture log;
  PreferenceStore::destroyInstance();
  PreferenceStore::createInstance();
  NativeString out;
  store().copyValue(u"A", u"k", u"d", out, true, false);
  store().setValue(u"A", u"k", u"v", true, false, false);
  store().clearValue(u"A", u"k", false, true);
  store().setPersonGuid(u"P");
  store().processPendingRequests(true);
  std::vector<std::pair<int, std::string>> lines;
  for (const LoggedLine& line : log.lines()) {
    if (line.text.rfind("getPrefsFilePath - ", 0) != 0) lines.emplace_back(line.level, line.text);
  }
  std::vector<std::pair<int, std::string>> expected = {
      {20, "createInstance - instance created"},
      {10, "copyValue for A <> k <> 1"},
      {10, "setValue for A <> k <> 1 <> 0"},
      {40, "Global flag is false and pguid is not yet set. Queueing the setValue request"},
      {10, "clearValue for A <> k"},
      {10, "setValue for A <> k <> 1 <> 0"},
  };
  // Without a machine-bound key (the Linux sandbox's machine has no facts; wine's has) the
  // replayed encrypted write is the first under the default key alone, and the host is
  // told.
  if (!ksm_hasMachineBoundKey()) {
    expected.push_back(
        {40, "encrypted values on this machine are protected by the user's default key only"});
  }
  EXPECT_EQ(lines, expected);
}

// A person GUID that can never name a document is not taken: the person stays unknown and
// the queue keeps waiting.
TEST_F(PreferenceStoreTest, AnUnusablePersonGuidIsNotTaken) {
  HostLogCapture log;
  store().setValue(u"A", u"k", u"queued", false, true, false);
  for (const NativeString& guid : {NativeString(u"bad/guid"), NativeString(u".."),
                                   NativeString(300, u'x'), NativeString(u"a\0b", 3)}) {
    EXPECT_FALSE(store().setPersonGuid(guid)) << U(guid);
    store().processPendingRequests(true);
  }
  EXPECT_TRUE(
      log.contains(40, "Refused person GUID 'bad/guid': it cannot name a preference document"));
  EXPECT_EQ(store().setValue(u"A", u"k2", u"v", false, true, false), PreferenceStore::kQueued);
  ASSERT_TRUE(store().setPersonGuid(u"P"));
  store().processPendingRequests(true);
  EXPECT_EQ(get("k"), "queued");
  EXPECT_EQ(get("k2"), "v");
}

// A host whose log callback answers the first line logged under the store's lock (the
// documents' folder) with a read and a write of the same document, on the same thread.
PreferenceStore* g_reentrantStore = nullptr;
std::vector<std::string> g_inner;  // what the inner requests answered

void reentrantHost(int, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                   const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const NativeString text = va_arg(args, const char16_t*);  // hostLog's format is "%s"
  va_end(args);
  if (!g_inner.empty() || text.rfind(u"getPrefsFilePath - ", 0) != 0) return;
  g_inner.push_back("entered");
  NativeString value;
  g_reentrantStore->copyValue(u"A", u"inner", u"none", value, false, false);
  g_inner.push_back(U(value));
  g_inner.push_back(
      std::to_string(g_reentrantStore->setValue(u"A", u"inner", u"w", false, true, false)));
}

// The store's lock is re-entrant on its thread, as the platform's critical section is: a
// request made while the same thread is inside the store goes through instead of waiting
// for itself.
TEST_F(PreferenceStoreTest, ARequestFromInsideTheStoreOnItsThreadGoesThrough) {
  ASSERT_TRUE(store().setPersonGuid(u"P"));
  g_reentrantStore = &store();
  g_inner.clear();
  {
    testsupport::ScopedHostLogFunction use(&reentrantHost);
    EXPECT_EQ(store().setValue(u"A", u"outer", u"v", false, true, false),
              PreferenceStore::kWritten);
  }
  EXPECT_EQ(g_inner, (std::vector<std::string>{"entered", "none", "1"}));
  EXPECT_EQ(get("outer"), "v");
  EXPECT_EQ(get("inner"), "w");
}

TEST_F(PreferenceStoreTest, CreatingTwiceKeepsTheStore) {
  HostLogCapture log;
  PreferenceStore* first = PreferenceStore::instance();
  EXPECT_EQ(PreferenceStore::createInstance(), 1);
  EXPECT_EQ(PreferenceStore::instance(), first);
  EXPECT_TRUE(log.contains(20, "createInstance - instance already exists"));
}

TEST_F(PreferenceStoreTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kWrites = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kWrites; ++i) {
        const NativeString key = N("t" + std::to_string(t) + "k" + std::to_string(i));
        // Half before the person is known (queued), half after: none may be lost.
        store().setValue(u"A", key, key + u"v", false, true, false);
        if (t == 0 && i == kWrites / 2) {
          store().setPersonGuid(u"P");
          store().processPendingRequests(true);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  store().processPendingRequests(true);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string key = "t" + std::to_string(t) + "k" + std::to_string(i);
      EXPECT_EQ(get(key), key + "v");
    }
  }
}

// A document that another user replaced with a FIFO, an endless device, a folder or a
// huge file is not read: the default answers at once (the store's lock is not held for
// ever) and a change fails without replacing what is there.
TEST_F(PreferenceStoreTest, ADocumentThatIsNotARegularFileAnswersTheDefault) {
  using testsupport::NotAFile;
  for (NotAFile what :
       {NotAFile::kFifo, NotAFile::kZeroLink, NotAFile::kFolder, NotAFile::kSparseHuge}) {
    SCOPED_TRACE(static_cast<int>(what));
    const std::string path = docPath("A.default.prefs");
    testsupport::putInPlace(path, what);
    std::string value;
    int written = 0;
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(path, [&] {
      value = get("k", true);
      written = store().setValue(u"A", u"k", u"v", false, true, true);
    }));
    EXPECT_EQ(value, "dflt");
    EXPECT_EQ(written, PreferenceStore::kFailed);
    if (what == NotAFile::kFolder) std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace prefstest
