// Preference documents: file name and format, updates in place, keys compared as values,
// refused names, damaged documents and failing writes.
#include "prefs/preference_documents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fault_injection_env.h"
#include "prefs_test_support.h"

namespace prefstest {
namespace {

using platform::ErrorKind;
using platform::FaultInjectionEnv;
using prefs::loadPreferences;
using prefs::PreferenceMap;
using prefs::removePreference;
using prefs::storePreference;

class PreferenceDocumentsTest : public PrefsTest {
 protected:
  // The value of |key| read back, or "<default>" when the document does not have it.
  std::string readBack(const std::string& appID, const std::string& scope, const std::string& key) {
    PreferenceMap values{{N(key), u"<default>"}};
    loadPreferences(N(appID), N(scope), values);
    return U(values[N(key)]);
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
  struct timespec times[2] = {{static_cast<time_t>(2208988800), 0},
                              {static_cast<time_t>(2208988800), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, document.c_str(), times, 0), 0);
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

TEST_F(PreferenceDocumentsTest, DuplicateKeysReadTheLaterAndWriteTheFirst) {
  sandbox().writeFile(docRelative("A.default.prefs"),
                      "<prefs><property key=\"k\">one</property><property "
                      "key=\"k\">two</property></prefs>");
  EXPECT_EQ(readBack("A", "default", "k"), "two");
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"new"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"k\">new</property><property key=\"k\">two</property></prefs>");
}

TEST_F(PreferenceDocumentsTest, ReadingTakesEveryPrefsElementAndKeylessProperties) {
  sandbox().writeFile(docRelative("A.default.prefs"),
                      "<x><prefs><property>nokey</property><property key=\"e\"></property>"
                      "</prefs><prefs><property key=\"b\">2</property></prefs></x>");
  PreferenceMap values{{u"kept", u"d"}};
  ASSERT_TRUE(loadPreferences(u"A", u"default", values));
  EXPECT_EQ(values, (PreferenceMap{{u"", u"nokey"}, {u"e", u""}, {u"b", u"2"}, {u"kept", u"d"}}));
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

TEST_F(PreferenceDocumentsTest, RemovingTakesOnlyTheFirstMatch) {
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
    PreferenceMap values;
    EXPECT_FALSE(storePreference(N(name), u"default", u"k", u"v")) << name;
    EXPECT_FALSE(storePreference(u"A", N(name), u"k", u"v")) << name;
    EXPECT_FALSE(removePreference(N(name), u"default", u"k")) << name;
    EXPECT_FALSE(loadPreferences(N(name), u"default", values)) << name;
    EXPECT_FALSE(loadPreferences(u"A", N(name), values)) << name;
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
  PreferenceMap values;
  EXPECT_FALSE(storePreference(u"A", u"default", u"k", u"v"));
  EXPECT_FALSE(removePreference(u"A", u"default", u"k"));
  EXPECT_FALSE(loadPreferences(u"A", u"default", values));
  EXPECT_TRUE(log.contains(10, "Failed in getting path for appdata folder"));
}

TEST_F(PreferenceDocumentsTest, WithoutTheFolderNothingIsCreated) {
  sandbox().unsetEnv("XDG_DATA_HOME");  // the folder is then $HOME/.local/share
  EXPECT_FALSE(storePreference(u"A", u"default", u"k", u"v"));
  EXPECT_TRUE(removePreference(u"A", u"default", u"k"));
  EXPECT_FALSE(sandbox().exists("home/.local"));
}

TEST_F(PreferenceDocumentsTest, ADamagedDocumentIsKeptAsideWhenReplaced) {
  const std::string damaged = "<prefs><property key=\"k\">v</prop";
  sandbox().writeFile(docRelative("A.default.prefs"), damaged);
  EXPECT_EQ(readBack("A", "default", "k"), "<default>");
  EXPECT_TRUE(removePreference(u"A", u"default", u"k"));  // nothing readable to remove
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), damaged);

  ASSERT_TRUE(storePreference(u"A", u"default", u"n", u"new"));
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")),
            "<prefs><property key=\"n\">new</property></prefs>");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged")), damaged);
}

TEST_F(PreferenceDocumentsTest, ADocumentWithAnotherRootIsReplacedSoTheWriteReadsBack) {
  sandbox().writeFile(docRelative("A.default.prefs"), "<settings/>");
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"v"));
  EXPECT_EQ(readBack("A", "default", "k"), "v");
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs.damaged")), "<settings/>");
}

class PreferenceDocumentFaultTest : public PreferenceDocumentsTest {
 protected:
  FaultInjectionEnv fault_{&platform::defaultEnv()};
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

}  // namespace
}  // namespace prefstest
