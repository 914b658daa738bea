// Encrypted values through the vault manager's API, seen from a fake vault: the names each
// value gets, the two-call read, the handle released on every path, and the answers when
// the vault fails.
#include "prefs/vault_preferences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "brumeutils/log_levels.h"
#include "prefs_test_support.h"

namespace prefstest {
namespace {

using prefs::PreferenceStore;

// An in-memory vault that records every call. One instance is current at a time.
class FakeVault {
 public:
  using Name = std::tuple<std::string, std::string, std::string>;  // domain, subDomain, key

  FakeVault() {
    current_ = this;
    prefs::setVaultApiForTesting(&api_);
  }
  ~FakeVault() {
    prefs::setVaultApiForTesting(nullptr);
    current_ = nullptr;
  }
  FakeVault(const FakeVault&) = delete;
  FakeVault& operator=(const FakeVault&) = delete;

  std::map<Name, std::string> values;
  std::vector<std::string> calls;
  int openHandles = 0;
  // Failures to simulate.
  bool noHandle = false;
  KsmResult sizeStatus = kKsmSuccess;   // first read call
  KsmResult valueStatus = kKsmSuccess;  // second read call
  KsmResult changeStatus = kKsmSuccess;
  // Values another process writes between a size call and the read that follows it.
  std::vector<std::string> writtenBetweenCalls;
  bool machineBoundKey = true;  // whether the key set holds key2

 private:
  static std::string nameText(const char* domain, const char* subDomain, const char* key) {
    return std::string(domain) + "|" + subDomain + "|" + (key ? key : "(all)");
  }
  static KsmLibRef* handleToken() {
    static char token;
    return reinterpret_cast<KsmLibRef*>(&token);
  }
  static KsmLibRef* create() {
    current_->calls.push_back("create");
    if (current_->noHandle) return nullptr;
    ++current_->openHandles;
    return handleToken();
  }
  static int release(KsmLibRef** ref) {
    if (*ref == nullptr) return 0;
    EXPECT_EQ(*ref, handleToken());
    current_->calls.push_back("free");
    --current_->openHandles;
    *ref = nullptr;
    return 0;
  }
  static KsmResult get(KsmLibRef* ref, const char* domain, const char* subDomain, const char* key,
                       char** value, uint32_t* size) {
    EXPECT_EQ(ref, handleToken());
    const std::string name = nameText(domain, subDomain, key);
    const auto found = current_->values.find(Name(domain, subDomain, key));
    if (value == nullptr) {
      current_->calls.push_back("size " + name);
      if (current_->sizeStatus != kKsmSuccess) return current_->sizeStatus;
      if (found == current_->values.end()) return kKsmErrNoRecord;
      *size = static_cast<uint32_t>(found->second.size() + 1);
      return kKsmSuccess;
    }
    current_->calls.push_back("get " + name + " into " + std::to_string(*size));
    if (current_->valueStatus != kKsmSuccess) return current_->valueStatus;
    if (found == current_->values.end()) return kKsmErrNoRecord;
    if (!current_->writtenBetweenCalls.empty()) {
      found->second = current_->writtenBetweenCalls.front();
      current_->writtenBetweenCalls.erase(current_->writtenBetweenCalls.begin());
    }
    if (found->second.size() >= *size) {
      *size = static_cast<uint32_t>(found->second.size() + 1);
      return kKsmErrBufferTooSmall;
    }
    std::memset(*value, 0, *size);
    std::memcpy(*value, found->second.data(), found->second.size());
    return kKsmSuccess;
  }
  static KsmResult set(KsmLibRef* ref, const char* domain, const char* subDomain, const char* key,
                       const char* value) {
    EXPECT_EQ(ref, handleToken());
    current_->calls.push_back("set " + nameText(domain, subDomain, key) + " = " + value);
    if (current_->changeStatus != kKsmSuccess) return current_->changeStatus;
    current_->values[Name(domain, subDomain, key)] = value;
    return kKsmSuccess;
  }
  static KsmResult remove(KsmLibRef* ref, const char* domain, const char* subDomain,
                          const char* key) {
    EXPECT_EQ(ref, handleToken());
    current_->calls.push_back("delete " + nameText(domain, subDomain, key));
    if (current_->changeStatus != kKsmSuccess) return current_->changeStatus;
    current_->values.erase(Name(domain, subDomain, key ? key : ""));
    return kKsmSuccess;
  }

  static bool hasMachineBoundKey() { return current_->machineBoundKey; }

  static FakeVault* current_;
  prefs::VaultApi api_{&create, &release, &get, &set, &remove, &hasMachineBoundKey};
};

FakeVault* FakeVault::current_ = nullptr;

class VaultPreferencesTest : public PrefsTest {
 protected:
  std::string get(const std::string& key, bool global) {
    NativeString out;
    EXPECT_EQ(store().copyValue(u"App", N(key), u"dflt", out, true, global), 1);
    return U(out);
  }
  FakeVault vault_;
};

TEST_F(VaultPreferencesTest, ValuesAreNamedByDomainAppIdAndScopedKey) {
  // Queued before the person is known, replayed into the person's scope.
  EXPECT_EQ(store().setValue(u"App", u"k", u"queued", true, true, false), PreferenceStore::kQueued);
  EXPECT_TRUE(vault_.calls.empty());
  EXPECT_EQ(get("k", false), "dflt");  // the empty scope: key ".k"
  EXPECT_EQ(vault_.calls, (std::vector<std::string>{"create", "size Mirv|App|.k", "free"}));
  store().setPersonGuid(u"{P}");
  store().processPendingRequests(true);
  EXPECT_EQ(store().setValue(u"App", u"k", u"gl\u00f6bal", true, true, true),
            PreferenceStore::kWritten);

  EXPECT_EQ(vault_.values, (std::map<FakeVault::Name, std::string>{
                               {{"Mirv", "App", "{P}.k"}, "queued"},
                               {{"Mirv", "App", "default.k"},
                                "gl\xc3\xb6"
                                "bal"},  // UTF-8
                           }));
  EXPECT_EQ(get("k", false), "queued");
  EXPECT_EQ(get("k", true),
            "gl\xc3\xb6"
            "bal");
  EXPECT_EQ(store().clearValue(u"App", u"k", true, true), PreferenceStore::kWritten);
  EXPECT_EQ(get("k", true), "dflt");
  // Plain documents are not touched by encrypted values.
  EXPECT_FALSE(sandbox().exists(docRelative("App.default.prefs")));
  EXPECT_EQ(vault_.openHandles, 0);
}

// One handle per operation; a read asks for the size first, then reads into a buffer of
// exactly that size.
TEST_F(VaultPreferencesTest, EachOperationOpensAndReleasesItsOwnHandle) {
  vault_.values[{"Mirv", "App", "default.k"}] = "value";
  get("k", true);
  EXPECT_EQ(store().setValue(u"App", u"k", u"new", true, true, true), PreferenceStore::kWritten);
  EXPECT_EQ(store().clearValue(u"App", u"k", true, true), PreferenceStore::kWritten);
  EXPECT_EQ(vault_.calls, (std::vector<std::string>{
                              "create", "size Mirv|App|default.k", "get Mirv|App|default.k into 6",
                              "free", "create", "set Mirv|App|default.k = new", "free", "create",
                              "delete Mirv|App|default.k", "free"}));
}

TEST_F(VaultPreferencesTest, AFailingVaultGivesTheDefaultOrAFailure) {
  struct Case {
    const char* what;
    bool noHandle;
    KsmResult sizeStatus, valueStatus, changeStatus;
  };
  const Case cases[] = {
      {"no handle", true, kKsmSuccess, kKsmSuccess, kKsmSuccess},
      {"size call fails", false, kKsmErrFailed, kKsmSuccess, kKsmErrFailed},
      {"value call fails", false, kKsmSuccess, kKsmErrBufferTooSmall, kKsmErrDeleteFailed},
      {"value discarded", false, kKsmSuccess, kKsmErrValueDiscarded, kKsmErrInvalidArgs},
  };
  for (const Case& c : cases) {
    vault_.values = {{{"Mirv", "App", "default.k"}, "stored"}};
    vault_.noHandle = c.noHandle;
    vault_.sizeStatus = c.sizeStatus;
    vault_.valueStatus = c.valueStatus;
    vault_.changeStatus = c.changeStatus;
    EXPECT_EQ(get("k", true), "dflt") << c.what;
    EXPECT_EQ(store().setValue(u"App", u"k", u"v", true, true, true), PreferenceStore::kFailed)
        << c.what;
    EXPECT_EQ(store().clearValue(u"App", u"k", true, true), PreferenceStore::kFailed) << c.what;
    EXPECT_EQ(vault_.values.at({"Mirv", "App", "default.k"}), "stored") << c.what;
    EXPECT_EQ(vault_.openHandles, 0) << c.what;
  }
}

// Another process may write a longer value between the size call and the read: the read
// is made again with the size it needs now, a bounded number of times.
TEST_F(VaultPreferencesTest, AValueThatGrewBetweenTheTwoCallsIsStillRead) {
  vault_.values = {{{"Mirv", "App", "default.k"}, "short"}};
  vault_.writtenBetweenCalls = {"a longer value", "a value longer still"};
  EXPECT_EQ(get("k", true), "a value longer still");
  EXPECT_EQ(vault_.calls,
            (std::vector<std::string>{
                "create", "size Mirv|App|default.k", "get Mirv|App|default.k into 6",
                "get Mirv|App|default.k into 15", "get Mirv|App|default.k into 21", "free"}));

  vault_.values = {{{"Mirv", "App", "default.k"}, "short"}};
  vault_.writtenBetweenCalls = {std::string(6, 'a'), std::string(8, 'a'), std::string(10, 'a'),
                                std::string(12, 'a')};
  EXPECT_EQ(get("k", true), "dflt");  // never settles: the default, not a wrong value
  EXPECT_EQ(vault_.openHandles, 0);
}

// Without a key bound to the machine, values are still written (under the user's default
// key), and the host is told once per process; a write that fails, or of an empty value,
// tells nothing.
TEST_F(VaultPreferencesTest, WritingWithoutAMachineBoundKeyTellsTheHostOnce) {
  const std::string notice =
      "encrypted values on this machine are protected by the user's default key only";
  prefs::forgetDefaultKeyNoticeForTesting();
  HostLogCapture log;
  EXPECT_EQ(store().setValue(u"App", u"bound", u"v", true, true, true), PreferenceStore::kWritten);
  EXPECT_FALSE(log.contains(brume::kLogWarn, notice));

  vault_.machineBoundKey = false;
  vault_.changeStatus = kKsmErrFailed;
  EXPECT_EQ(store().setValue(u"App", u"k", u"v", true, true, true), PreferenceStore::kFailed);
  EXPECT_FALSE(log.contains(brume::kLogWarn, notice));

  vault_.changeStatus = kKsmSuccess;
  // An empty value is stored as it is, under no key.
  EXPECT_EQ(store().setValue(u"App", u"k", u"", true, true, true), PreferenceStore::kWritten);
  EXPECT_FALSE(log.contains(brume::kLogWarn, notice));
  EXPECT_EQ(store().setValue(u"App", u"k", u"first", true, true, true), PreferenceStore::kWritten);
  EXPECT_EQ(store().setValue(u"App", u"k", u"second", true, true, true), PreferenceStore::kWritten);
  EXPECT_EQ(vault_.values.at({"Mirv", "App", "default.k"}), "second");
  int told = 0;
  for (const LoggedLine& line : log.lines()) {
    if (line.text == notice) {
      EXPECT_EQ(line.level, brume::kLogWarn);
      ++told;
    }
  }
  EXPECT_EQ(told, 1);
  prefs::forgetDefaultKeyNoticeForTesting();
}

}  // namespace
}  // namespace prefstest
