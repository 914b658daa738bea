// Preference documents: file name and format, updates in place, keys compared as values,
// refused names, damaged documents and failing writes.
#include "prefs/preference_documents.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brumeutils/utility_log_sink.h"
#include "config/host_log.h"
#include "platform/env_wrapper.h"
#include "platform/fault_injection_env.h"
#include "prefs_test_support.h"
#include "support/file_times.h"
#include "support/logging/host_log_capture.h"

namespace prefstest {
namespace {

using platform::ErrorKind;
using platform::FaultInjectionEnv;
using prefs::readPreference;
using prefs::removePreference;
using prefs::storePreference;

class PreferenceDocumentsTest : public PrefsTest {
 protected:
  // The value of |key| read back, or "<default>" when the document does not have it.
  std::string readBack(const std::string& appID, const std::string& scope, const std::string& key) {
    NativeString value = u"<default>";
    readPreference(N(appID), N(scope), N(key), value);
    return U(value);
  }
};

TEST_F(PreferenceDocumentsTest, WritesOneFilePerAppAndScopeInTheDocumentFormat) {
  ASSERT_TRUE(storePreference(u"A", u"default", u"k1", u"v1"));
  ASSERT_TRUE(storePreference(u"A", u"default", u"k2", u"v2"));
  ASSERT_TRUE(storePreference(u"A", u"{guid}", u"k1", u"person"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"k1\">v1</property><property key=\"k2\">v2</property></prefs>");
  EXPECT_EQ(sandbox().readFile(docRelative("A.{guid}.prefs")),
            "<prefs><property key=\"k1\">person</property></prefs>");
  EXPECT_EQ(readBack("A", "default", "k1"), "v1");
  EXPECT_EQ(readBack("A", "{guid}", "k1"), "person");
}

// A document stamped after 2038 is a document like any other, also in a 32-bit build: a
// write keeps its other values.
TEST_F(PreferenceDocumentsTest, ADocumentStampedAfter2038KeepsItsValues) {
  ASSERT_TRUE(storePreference(u"A", u"default", u"k1", u"v1"));
  const std::string document = docPath("A.default.prefs");
  testsupport::setModificationTime(document, 2208988800);
  ASSERT_TRUE(storePreference(u"A", u"default", u"k2", u"v2"));
  EXPECT_EQ(readBack("A", "default", "k1"), "v1");
  EXPECT_EQ(readBack("A", "default", "k2"), "v2");
}

TEST_F(PreferenceDocumentsTest, AChangedValueKeepsItsPlace) {
  ASSERT_TRUE(storePreference(u"A", u"default", u"k1", u"first"));
  ASSERT_TRUE(storePreference(u"A", u"default", u"k2", u"other"));
  ASSERT_TRUE(storePreference(u"A", u"default", u"k1", u"second"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"k1\">second</property><property "
            "key=\"k2\">other</property></prefs>");
}

// A key held twice reads as the later property; a change sets both, a removal removes
// both, and everything else keeps its place, so what was written is what is read.
TEST_F(PreferenceDocumentsTest, DuplicateKeysAreAllWrittenAndAllRemoved) {
  sandbox().writeFile(docRelative("A.default.prefs"),
                      "<prefs><property key=\"k\">one</property><property key=\"o\">x</property>"
                      "<property key=\"k\">two</property></prefs>");
  EXPECT_EQ(readBack("A", "default", "k"), "two");
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"new"));
  EXPECT_EQ(readBack("A", "default", "k"), "new");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"k\">new</property><property key=\"o\">x</property>"
            "<property key=\"k\">new</property></prefs>");
  ASSERT_TRUE(removePreference(u"A", u"default", u"k"));
  EXPECT_EQ(readBack("A", "default", "k"), "<default>");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"o\">x</property></prefs>");
}

// Reads take the root's properties, a property without a key under the empty key;
// elements elsewhere are not properties, and a document with another root has none.
TEST_F(PreferenceDocumentsTest, OnlyTheRootsPropertiesAreRead) {
  sandbox().writeFile(docRelative("A.default.prefs"),
                      "<prefs><property>nokey</property><property key=\"e\"></property>"
                      "<prefs><property key=\"n\">nested</property></prefs>"
                      "<x><property key=\"y\">inside</property></x><other key=\"o\">1</other>"
                      "</prefs>");
  EXPECT_EQ(readBack("A", "default", ""), "nokey");
  EXPECT_EQ(readBack("A", "default", "e"), "");
  for (const char* key : {"n", "y", "o", "kept"}) {
    EXPECT_EQ(readBack("A", "default", key), "<default>") << key;
  }
  sandbox().writeFile(docRelative("B.default.prefs"),
                      "<x><prefs><property key=\"b\">2</property></prefs></x>");
  EXPECT_EQ(readBack("B", "default", "b"), "<default>");
}

// The parser reads every line end back as LF, so a CR is stored as a reference.
TEST_F(PreferenceDocumentsTest, ACarriageReturnComesBackAsWritten) {
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"a\rb\r\nc\r"));
  EXPECT_EQ(readBack("A", "default", "k"), "a\rb\r\nc\r");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"k\">a&#13;b&#13;\nc&#13;</property></prefs>");
}

// Keys and values carrying markup or query syntax are stored and found as themselves,
// and never match another key.
TEST_F(PreferenceDocumentsTest, KeysAndValuesAreTakenAsValues) {
  const std::vector<std::string> texts = {"it's",
                                          "say \"hi\"",
                                          "a]b[c",
                                          "x'] | //property[@key='y",
                                          "<b>&amp;</b>",
                                          "path/to/k",
                                          "back\\k",
                                          "tab\there",
                                          "line\nbreak",
                                          "ünïcødé ✓",
                                          "  spaced ",
                                          "@key",
                                          "*",
                                          "k",
                                          "K"};
  for (const std::string& text : texts) {
    ASSERT_TRUE(storePreference(u"A", u"default", N(text), N("value of " + text))) << text;
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(readBack("A", "default", text), "value of " + text) << text;
  }
  ASSERT_TRUE(removePreference(u"A", u"default", u"x'] | //property[@key='y"));
  EXPECT_EQ(readBack("A", "default", "x'] | //property[@key='y"), "<default>");
  EXPECT_EQ(readBack("A", "default", "k"), "value of k");
  EXPECT_EQ(readBack("A", "default", "*"), "value of *");
}

TEST_F(PreferenceDocumentsTest, RemovingLeavesTheOtherKeys) {
  ASSERT_TRUE(storePreference(u"A", u"default", u"k1", u"v1"));
  ASSERT_TRUE(storePreference(u"A", u"default", u"k2", u"v2"));
  ASSERT_TRUE(removePreference(u"A", u"default", u"k1"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"k2\">v2</property></prefs>");
  ASSERT_TRUE(removePreference(u"A", u"default", u"k2"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), "<prefs/>");
}

TEST_F(PreferenceDocumentsTest, RemovingAnAbsentKeyTouchesNothing) {
  EXPECT_TRUE(removePreference(u"A", u"default", u"k"));
  EXPECT_FALSE(sandbox().exists(docRelative("A.default.prefs")));
  const std::string bytes = "<prefs>  <property key=\"other\">v</property>\n</prefs>";
  sandbox().writeFile(docRelative("A.default.prefs"), bytes);
  EXPECT_TRUE(removePreference(u"A", u"default", u"k"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), bytes);
}

TEST_F(PreferenceDocumentsTest, NamesThatAreNotOneFileNameAreRefused) {
  const std::vector<std::string> bad = {".",   "..",   "a/b",    "../A", "a\\b", "..\\x",
                                        "c:x", "/abs", "A/../B", "x/",   "/"};
  sandbox().writeFile("data/Varnell/outside.default.prefs", "<prefs/>");
  const std::set<std::string> before = filesUnder(sandbox().root());
  for (const std::string& name : bad) {
    NativeString value;
    EXPECT_FALSE(storePreference(N(name), u"default", u"k", u"v")) << name;
    EXPECT_FALSE(storePreference(u"A", N(name), u"k", u"v")) << name;
    EXPECT_FALSE(removePreference(N(name), u"default", u"k")) << name;
    EXPECT_FALSE(readPreference(N(name), u"default", u"k", value)) << name;
    EXPECT_FALSE(readPreference(u"A", N(name), u"k", value)) << name;
  }
  EXPECT_FALSE(storePreference(NativeString(u"A\0B", 3), u"default", u"k", u"v"));
  EXPECT_EQ(filesUnder(sandbox().root()), before);
}

// Before the person is known a read uses the empty scope: the document "A..prefs", which
// the commands never write, inside the folder like any other.
TEST_F(PreferenceDocumentsTest, TheEmptyScopeNamesADocumentInTheFolder) {
  HostLogCapture log;
  EXPECT_EQ(readBack("A", "", "k"), "<default>");
  EXPECT_TRUE(log.contains(10, "getPrefsFilePath - " + sandbox().path("data/Varnell/Brume/")));
  sandbox().writeFile(docRelative("A..prefs"), "<prefs><property key=\"k\">v</property></prefs>");
  EXPECT_EQ(readBack("A", "", "k"), "v");
}

// A local application-data folder too long for a path of 260 units cannot be had.
TEST_F(PreferenceDocumentsTest, WithoutTheAppDataFolderEveryOperationFails) {
  HostLogCapture log;
  sandbox().setEnv("XDG_DATA_HOME", sandbox().path(std::string(300, 'x')));
  NativeString value;
  EXPECT_FALSE(storePreference(u"A", u"default", u"k", u"v"));
  EXPECT_FALSE(removePreference(u"A", u"default", u"k"));
  EXPECT_FALSE(readPreference(u"A", u"default", u"k", value));
  EXPECT_TRUE(log.contains(10, "Failed in getting path for appdata folder"));
}

// The documents' folder follows the environment and the known folder from one operation to
// the next, also back to one used before.
TEST_F(PreferenceDocumentsTest, EachOperationUsesTheFolderOfTheEnvironmentAsItIsThen) {
  // Answers |folder_| for the local application data while it is set.
  class MovedAppData : public platform::EnvWrapper {
   public:
    using EnvWrapper::EnvWrapper;
    std::string folder;
    platform::Status knownFolder(platform::KnownFolder kind, std::string* path) override {
      if (kind != platform::KnownFolder::kLocalAppData || folder.empty()) {
        return EnvWrapper::knownFolder(kind, path);
      }
      *path = folder;
      return platform::Status::ok();
    }
  };
  MovedAppData moved(&platform::env());
  platform::ScopedEnvOverride use(&moved);
  struct Step {
    const char* dataHome;  // XDG_DATA_HOME below the sandbox, nullptr for none
    const char* home;      // HOME below the sandbox
    const char* known;     // the known folder's answer below the sandbox, nullptr for the Env's
    const char* document;  // where the write lands, below the sandbox
  };
  const Step steps[] = {
      {"one", "home", nullptr, "one/Varnell/Brume/A.default.prefs"},
      {"two", "home", nullptr, "two/Varnell/Brume/A.default.prefs"},
      {nullptr, "home", nullptr, "home/.local/share/Varnell/Brume/A.default.prefs"},
      {nullptr, "other", nullptr, "other/.local/share/Varnell/Brume/A.default.prefs"},
      {"one", "home", "known", "known/Varnell/Brume/A.default.prefs"},
      {"one", "home", nullptr, "one/Varnell/Brume/A.default.prefs"},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.document);
    if (step.dataHome != nullptr) {
      sandbox().setEnv("XDG_DATA_HOME", sandbox().path(step.dataHome));
    } else {
      sandbox().unsetEnv("XDG_DATA_HOME");
    }
    sandbox().setEnv("HOME", sandbox().path(step.home));
    moved.folder = step.known != nullptr ? sandbox().path(step.known) : "";
    const std::string value = "v" + std::to_string(++n);
    ASSERT_TRUE(storePreference(u"A", u"default", u"k", N(value)));
    EXPECT_EQ(sandbox().readFile(step.document),
              "<prefs><property key=\"k\">" + value + "</property></prefs>");
    EXPECT_EQ(readBack("A", "default", "k"), value);
  }
}

// A fresh profile has no folder: a read or a removal makes nothing, the first write makes
// every missing folder, the owner's alone, and the document in it.
TEST_F(PreferenceDocumentsTest, TheFirstWriteOfAFreshProfileMakesTheFolderOwnerOnly) {
  struct FreshCase {
    const char* what;
    const char* dataHome;           // XDG_DATA_HOME below the sandbox, or nullptr for none
    std::vector<std::string> made;  // the folders the write makes, below the sandbox
  };
  const FreshCase cases[] = {
      {"fresh XDG_DATA_HOME", "fresh", {"fresh", "fresh/Varnell", "fresh/Varnell/Brume"}},
      {"no XDG_DATA_HOME",
       nullptr,
       {"home/.local", "home/.local/share", "home/.local/share/Varnell",
        "home/.local/share/Varnell/Brume"}},
  };
  for (const FreshCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dataHome != nullptr) {
      sandbox().setEnv("XDG_DATA_HOME", sandbox().path(c.dataHome));
    } else {
      sandbox().unsetEnv("XDG_DATA_HOME");  // the folder is then $HOME/.local/share
    }
    NativeString value;
    EXPECT_FALSE(readPreference(u"A", u"default", u"k", value));
    EXPECT_TRUE(removePreference(u"A", u"default", u"k"));
    EXPECT_FALSE(sandbox().exists(c.made.front()));
    ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"v"));
    for (const std::string& folder : c.made) {
      EXPECT_EQ(platform::env().pathInfo(sandbox().path(folder)).mode, 0700u) << folder;
    }
    EXPECT_EQ(sandbox().readFile(c.made.back() + "/A.default.prefs"),
              "<prefs><property key=\"k\">v</property></prefs>");
  }
}

// The same on every system: the folder the installation did not make is made by the first
// write, the owner's alone.
TEST_F(PreferenceDocumentsTest, AMissingDocumentsFolderIsMadeByTheFirstWrite) {
  platform::Env& env = platform::env();
  ASSERT_TRUE(env.removeDirectory(sandbox().path("data/Varnell/Brume")));
  ASSERT_TRUE(env.removeDirectory(sandbox().path("data/Varnell")));
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"v"));
  EXPECT_EQ(readBack("A", "default", "k"), "v");
  for (const char* folder : {"data/Varnell", "data/Varnell/Brume"}) {
    const platform::PathInfo info = env.pathInfo(sandbox().path(folder));
    EXPECT_EQ(info.type, platform::PathType::kDirectory) << folder;
    EXPECT_TRUE(platform::hasOwnerOnlyRights(info)) << folder;
  }
}

TEST_F(PreferenceDocumentsTest, ADamagedDocumentIsKeptAsideWhenReplaced) {
  HostLogCapture log;
  const std::string damaged = "<prefs><property key=\"k\">v</prop";
  sandbox().writeFile(docRelative("A.default.prefs"), damaged);
  EXPECT_EQ(readBack("A", "default", "k"), "<default>");
  EXPECT_TRUE(removePreference(u"A", u"default", u"k"));  // nothing readable to remove
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), damaged);

  ASSERT_TRUE(storePreference(u"A", u"default", u"n", u"new"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"n\">new</property></prefs>");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged")), damaged);
  EXPECT_TRUE(log.contains(
      40, "Damaged preference document kept as " + docPath("A.default.prefs.damaged")));
}

// Each damage keeps a copy of its own: a later one never overwrites an earlier one.
TEST_F(PreferenceDocumentsTest, EveryDamagedDocumentKeepsItsOwnCopy) {
  const std::string damages[] = {"<prefs><first", "second", "<third/><x/>"};
  for (const std::string& damaged : damages) {
    sandbox().writeFile(docRelative("A.default.prefs"), damaged);
    ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"v"));
  }
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged")), damages[0]);
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged-2")), damages[1]);
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged-3")), damages[2]);
  EXPECT_EQ(readBack("A", "default", "k"), "v");
}

TEST_F(PreferenceDocumentsTest, ADocumentWithAnotherRootIsReplacedSoTheWriteReadsBack) {
  sandbox().writeFile(docRelative("A.default.prefs"), "<settings/>");
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"v"));
  EXPECT_EQ(readBack("A", "default", "k"), "v");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged")), "<settings/>");
}

class PreferenceDocumentFaultTest : public PreferenceDocumentsTest {
 protected:
  FaultInjectionEnv fault_{&testsupport::baseEnv()};
};

// A write that fails at any step leaves the old document whole and no temporary file.
TEST_F(PreferenceDocumentFaultTest, AFailedWriteLeavesTheOldDocumentWhole) {
  const FaultInjectionEnv::Op steps[] = {
      FaultInjectionEnv::Op::kOpenWritable, FaultInjectionEnv::Op::kAppend,
      FaultInjectionEnv::Op::kSync, FaultInjectionEnv::Op::kClose, FaultInjectionEnv::Op::kRename};
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"old"));
  const std::string before = sandbox().readFile(docRelative("A.default.prefs"));
  const std::set<std::string> files = filesUnder(sandbox().root());
  platform::ScopedEnvOverride use(&fault_);
  for (FaultInjectionEnv::Op step : steps) {
    fault_.clear();
    fault_.failAlways(step, ErrorKind::kNoSpace);
    EXPECT_FALSE(storePreference(u"A", u"default", u"k", u"new")) << static_cast<int>(step);
    EXPECT_FALSE(storePreference(u"A", u"default", u"k2", u"added")) << static_cast<int>(step);
    EXPECT_FALSE(removePreference(u"A", u"default", u"k")) << static_cast<int>(step);
    EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), before);
    EXPECT_EQ(filesUnder(sandbox().root()), files);
  }
  fault_.clear();
  EXPECT_EQ(readBack("A", "default", "k"), "old");
}

TEST_F(PreferenceDocumentFaultTest, AnUnreadableDocumentIsNeitherReplacedNorReportedEmpty) {
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"old"));
  const std::string before = sandbox().readFile(docRelative("A.default.prefs"));
  platform::ScopedEnvOverride use(&fault_);
  fault_.failAlways(FaultInjectionEnv::Op::kReadFile, ErrorKind::kIoError, "A.default.prefs");
  EXPECT_EQ(readBack("A", "default", "k"), "<default>");
  EXPECT_FALSE(storePreference(u"A", u"default", u"k2", u"v"));
  EXPECT_FALSE(removePreference(u"A", u"default", u"k"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), before);
  EXPECT_FALSE(sandbox().exists(docRelative("A.default.prefs.damaged")));
}

TEST_F(PreferenceDocumentFaultTest, ADamagedDocumentThatCannotBeKeptIsNotReplaced) {
  const std::string damaged = "<prefs><property";
  sandbox().writeFile(docRelative("A.default.prefs"), damaged);
  platform::ScopedEnvOverride use(&fault_);
  fault_.failAlways(FaultInjectionEnv::Op::kCopyFile, ErrorKind::kNoSpace);
  EXPECT_FALSE(storePreference(u"A", u"default", u"k", u"v"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), damaged);
}

// The file calls of one operation, in order: the document lock taken and given back,
// reads of the document, the rename and the folder sync.
class CallOrderEnv : public platform::EnvWrapper {
 public:
  CallOrderEnv() : EnvWrapper(&testsupport::baseEnv()) {}
  platform::Status lockFile(const std::string& path, int timeoutMs,
                            std::unique_ptr<platform::FileLock>* lock) override {
    const platform::Status status = EnvWrapper::lockFile(path, timeoutMs, lock);
    if (status) {
      calls.push_back("lock");
      *lock = std::make_unique<RecordedLock>(std::move(*lock), &calls);
    }
    return status;
  }
  platform::Status readFile(const std::string& path, std::string* data,
                            std::optional<uint64_t> maxBytes) override {
    calls.push_back("read");
    return EnvWrapper::readFile(path, data, maxBytes);
  }
  platform::Status rename(const std::string& from, const std::string& to) override {
    calls.push_back("rename");
    return EnvWrapper::rename(from, to);
  }
  platform::Status syncDirectory(const std::string& path) override {
    calls.push_back("sync folder");
    return EnvWrapper::syncDirectory(path);
  }
  std::vector<std::string> calls;

 private:
  struct RecordedLock : platform::FileLock {
    RecordedLock(std::unique_ptr<platform::FileLock> held, std::vector<std::string>* calls)
        : held(std::move(held)), calls(calls) {}
    ~RecordedLock() override { calls->push_back("unlock"); }
    std::unique_ptr<platform::FileLock> held;
    std::vector<std::string>* calls;
  };
};

// A change holds the document's lock from its read to the folder sync after its rename, so
// that no other process changes the document in between; reads, and removals that find
// nothing to remove, take no lock.
TEST_F(PreferenceDocumentsTest, AChangeHoldsTheDocumentLockFromReadToRename) {
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"old"));
  CallOrderEnv order;
  platform::ScopedEnvOverride use(&order);
  using Calls = std::vector<std::string>;
  const Calls change = {"lock", "read", "rename", "sync folder", "unlock"};
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"new"));
  EXPECT_EQ(order.calls, change);
  order.calls.clear();
  EXPECT_EQ(readBack("A", "default", "k"), "new");
  EXPECT_EQ(order.calls, Calls{"read"});
  order.calls.clear();
  ASSERT_TRUE(removePreference(u"A", u"default", u"absent"));
  EXPECT_EQ(order.calls, Calls{"read"});
  order.calls.clear();
  ASSERT_TRUE(removePreference(u"A", u"default", u"k"));
  Calls removal = change;
  removal.insert(removal.begin(), "read");  // the look without the lock
  EXPECT_EQ(order.calls, removal);
}

TEST_F(PreferenceDocumentFaultTest, ADocumentWhoseLockIsKeptElsewhereIsNotChanged) {
  HostLogCapture log;
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"old"));
  const std::string before = sandbox().readFile(docRelative("A.default.prefs"));
  platform::ScopedEnvOverride use(&fault_);
  fault_.failAlways(FaultInjectionEnv::Op::kLockFile, ErrorKind::kTimedOut);
  EXPECT_FALSE(storePreference(u"A", u"default", u"k", u"new"));
  EXPECT_FALSE(removePreference(u"A", u"default", u"k"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), before);
  EXPECT_EQ(readBack("A", "default", "k"), "old");
  EXPECT_TRUE(log.contains(50, "Could not lock preference document " + docPath("A.default.prefs") +
                                   "; it is not changed"));
}

// A host that answers the first line it is sent with a change of the same document, on
// the same thread.
std::vector<std::string> g_answered;

void answeringHost(int, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                   const char16_t*, ...) {
  if (!g_answered.empty()) return;
  g_answered.push_back("line");
  g_answered.push_back(storePreference(u"A", u"default", u"inner", u"w") ? "written" : "failed");
}

// The lines a change logs while it holds the document (here: the damaged document's) reach
// the host after the change, so a request the host sends in answer changes the document
// the change wrote, not one the change then writes over.
TEST_F(PreferenceDocumentsTest, AChangesLinesReachTheHostAfterTheChange) {
  sandbox().writeFile(docRelative("A.default.prefs"), "<prefs><damaged");
  g_answered.clear();
  bool written = false;
  {
    testsupport::ScopedHostLogFunction host(&answeringHost);
    written = storePreference(u"A", u"default", u"outer", u"v");
  }
  ASSERT_TRUE(written);
  EXPECT_EQ(g_answered, (std::vector<std::string>{"line", "written"}));
  EXPECT_EQ(readBack("A", "default", "outer"), "v");
  EXPECT_EQ(readBack("A", "default", "inner"), "w");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged")), "<prefs><damaged");
  EXPECT_FALSE(sandbox().exists(docRelative("A.default.prefs.damaged-2")));
}

}  // namespace
}  // namespace prefstest
