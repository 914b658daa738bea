// Answers of the preference commands as a host receives them: fixed answers are static,
// values are copies the host frees with the release function that came with them.
#include <gtest/gtest.h>

#include "extension_library.h"

namespace e2e {
namespace {

// A folder made beforehand, as an earlier version of prefs-host made it.
class PreferenceAnswersTest : public ExtensionTest {
 protected:
  void SetUp() override {
    sandbox().makeDirectories("data/Varnell/Brume");
    ExtensionTest::SetUp();
  }
};

TEST_F(PreferenceAnswersTest, ValueIsAnOwnedCopyAndFixedAnswersAreStatic) {
  Answer set;
  send(u"SetValue",
       u"<tavprefs><appID>app</appID><key>colour</key><value>blue</value>"
       u"<global>true</global></tavprefs>",
       set);
  EXPECT_EQ(set.value(), u"Success");
  EXPECT_EQ(set.release, nullptr);

  Answer get;
  send(u"GetValue",
       u"<tavprefs><appID>app</appID><key>colour</key><global>true</global></tavprefs>", get);
  EXPECT_EQ(get.value(), u"blue");
  ASSERT_NE(get.release, nullptr);
  EXPECT_EQ(get.release(const_cast<tavprefs_char*>(get.text)), 1);
  get.release = nullptr;  // released above
}

TEST_F(PreferenceAnswersTest, EmptyTextAnswerIsStaticWithoutRelease) {
  Answer answer;
  send(u"ClearPrefCache", u"<tavprefs><appID>app</appID></tavprefs>", answer);
  ASSERT_NE(answer.text, nullptr);
  EXPECT_EQ(answer.value(), u"");
  EXPECT_EQ(answer.release, nullptr);
}

TEST_F(PreferenceAnswersTest, MissingArgumentsAnswerFailure) {
  Answer answer;
  send(u"SetValue", u"<tavprefs><appID>app</appID></tavprefs>", answer);
  EXPECT_EQ(answer.value(), u"Failure");
  EXPECT_EQ(answer.release, nullptr);
}

}  // namespace
}  // namespace e2e
