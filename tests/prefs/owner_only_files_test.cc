// Every file and folder the preference documents need is the owner's alone from the call
// that makes it: the calls are recorded, and none restricts an item after its making.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/path.h"
#include "prefs/preference_documents.h"
#include "prefs_test_support.h"
#include "support/recording_env.h"

namespace prefstest {
namespace {

using prefs::removePreference;
using prefs::storePreference;
using testsupport::GivenRights;
using testsupport::RecordedCall;

class OwnerOnlyFilesTest : public PrefsTest {
 protected:
  // Writes |bytes| as the document |name| without going through the recorded Env.
  void writeDocument(const std::string& name, const std::string& bytes) {
    std::unique_ptr<platform::WritableFile> file;
    ASSERT_TRUE(testsupport::baseEnv().openWritable(docPath(name), platform::OpenMode::kTruncate,
                                                    &file, platform::Access::kOwnerOnly));
    ASSERT_TRUE(file->append(bytes));
    ASSERT_TRUE(file->close());
  }
  bool ownerOnly(const std::string& relative) {
    return platform::hasOwnerOnlyRights(platform::env().pathInfo(sandbox().path(relative)));
  }
};

bool madeAs(const std::vector<RecordedCall>& calls, const std::string& call,
            const std::string& nameStart) {
  for (const RecordedCall& c : calls) {
    if (c.call == call && platform::fileName(c.path).rfind(nameStart, 0) == 0) return true;
  }
  return false;
}

// A fresh profile's first write (folders, lock, temporary file, document), a change of an
// existing document, a damaged document kept aside, and a removal.
TEST_F(OwnerOnlyFilesTest, EveryItemIsMadeOwnerOnlyByTheCallThatMakesIt) {
  ASSERT_TRUE(platform::env().removeDirectory(sandbox().path("data/Varnell/Brume")));
  ASSERT_TRUE(platform::env().removeDirectory(sandbox().path("data/Varnell")));
  testsupport::RecordingEnv recording(&testsupport::baseEnv());
  {
    platform::ScopedEnvOverride use(&recording);
    ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"v"));
    ASSERT_TRUE(storePreference(u"A", u"default", u"k2", u"v2"));
    writeDocument("B.default.prefs", "<prefs><damaged");
    ASSERT_TRUE(storePreference(u"B", u"default", u"k", u"v"));
    ASSERT_TRUE(removePreference(u"A", u"default", u"k"));
  }
  const std::vector<RecordedCall> calls = recording.calls();
  for (const RecordedCall& c : calls) {
    EXPECT_FALSE(c.restricts) << c.call << " " << c.path;
    EXPECT_EQ(c.rights, GivenRights::kOwnerOnly) << c.call << " " << c.path;
  }
  EXPECT_TRUE(madeAs(calls, "createDirectory", "Varnell"));
  EXPECT_TRUE(madeAs(calls, "createDirectory", "Brume"));
  EXPECT_TRUE(madeAs(calls, "lockFile", "A.default.prefs.lock"));
  EXPECT_TRUE(madeAs(calls, "openWritable", "A.default.prefs.tmp-"));
  EXPECT_TRUE(madeAs(calls, "folder.copyFile", "B.default.prefs.damaged"));
  for (const char* item :
       {"data/Varnell", "data/Varnell/Brume", "data/Varnell/Brume/A.default.prefs",
        "data/Varnell/Brume/A.default.prefs.lock", "data/Varnell/Brume/B.default.prefs",
        "data/Varnell/Brume/B.default.prefs.damaged"}) {
    EXPECT_TRUE(ownerOnly(item)) << item;
  }
}

// A document that others may read (as earlier versions made them) is the owner's alone
// after its next change, a write or a removal, and so is its lock.
TEST_F(OwnerOnlyFilesTest, ADocumentOpenToOthersIsTheOwnersAloneAfterItsNextChange) {
  const std::string document = "<prefs><property key=\"k\">v</property></prefs>";
  for (const char* name : {"A.default.prefs", "A.default.prefs.lock", "B.default.prefs"}) {
    sandbox().writeFile(docRelative(name), document);
    ASSERT_TRUE(platform::env().setPermissions(docPath(name), 0644));
    ASSERT_FALSE(ownerOnly(docRelative(name)));
  }
  ASSERT_TRUE(storePreference(u"A", u"default", u"k", u"new"));
  ASSERT_TRUE(removePreference(u"B", u"default", u"k"));
  for (const char* name : {"A.default.prefs", "A.default.prefs.lock", "B.default.prefs"}) {
    EXPECT_TRUE(ownerOnly(docRelative(name))) << name;
  }
}

}  // namespace
}  // namespace prefstest
