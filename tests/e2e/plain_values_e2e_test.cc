// Plain values through the built library, where several processes, hosts that answer log
// lines with requests, and documents with odd contents meet them (killed writers:
// plain_values_killed_writers_e2e_test.cc).
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "plain_values_e2e.h"
#include "support/child_processes.h"

namespace e2e {
namespace {

// Four processes of eight threads each write distinct keys into one document at once;
// every write answered "Success" is there afterwards, in every process's view.
TEST_F(PlainValuesE2eTest, FourProcessesOfEightThreadsLoseNoAnsweredWrite) {
  constexpr int kProcesses = 4, kThreads = 8, kKeysPerThread = 4;
  ASSERT_EQ(setGlobal(u"warm", u"up"), u"Success");  // the document exists before the race
  auto keyOf = [](int p, int t, int k) {
    return utf16("p" + std::to_string(p) + "t" + std::to_string(t) + "k" + std::to_string(k));
  };
  EXPECT_TRUE(testsupport::runInProcessesOfThreads(kProcesses, kThreads, [&keyOf](int p, int t) {
    bool passed = true;
    for (int k = 0; k < kKeysPerThread; ++k) {
      const Text key = keyOf(p, t, k);
      if (setGlobal(key, key + u"-value") != u"Success" || getGlobal(key) != key + u"-value") {
        passed = false;
      }
    }
    return passed;
  }));
  for (int p = 0; p < kProcesses; ++p) {
    for (int t = 0; t < kThreads; ++t) {
      for (int k = 0; k < kKeysPerThread; ++k) {
        EXPECT_EQ(getGlobal(keyOf(p, t, k)), keyOf(p, t, k) + u"-value");
      }
    }
  }
  EXPECT_EQ(getGlobal(u"warm"), u"up");
  EXPECT_TRUE(temporaryFiles(sandbox().path(kFolder)).empty());
}

// A host whose log callback answers a line with a request on the same thread, while the
// extension is inside a request: both requests are answered.
std::vector<Text> g_innerAnswers;

void TAVPREFS_CALL reentrantLog(int32_t level, const tavprefs_char* component,
                                const tavprefs_char* className, const tavprefs_char* context1,
                                const tavprefs_char* context2, const tavprefs_char* format, ...) {
  (void)level, (void)component, (void)className, (void)context1, (void)context2;
  if (copyText(format) != u"%s" || !g_innerAnswers.empty()) return;
  va_list args;
  va_start(args, format);
  const Text text = copyText(va_arg(args, const tavprefs_char*));
  va_end(args);
  // The documents' folder is logged while the request holds the store.
  if (text.rfind(u"getPrefsFilePath - ", 0) != 0) return;
  g_innerAnswers.push_back(u"entered");
  g_innerAnswers.push_back(getGlobal(u"inner"));
  g_innerAnswers.push_back(setGlobal(u"inner", u"from the callback"));
}

TEST_F(PlainValuesE2eTest, AHostAnsweringALogLineWithARequestIsAnswered) {
  HostInitRecord record = {};
  record.logCallback = &reentrantLog;
  ASSERT_EQ(extension().finalize(wide(Text(u"again"))), 1);
  ASSERT_EQ(extension().initialize(wide(startupDocument()), &record), 1);
  g_innerAnswers.clear();
  EXPECT_EQ(setGlobal(u"outer", u"v"), u"Success");
  EXPECT_EQ(g_innerAnswers, (std::vector<Text>{u"entered", u"dflt", u"Success"}));
  EXPECT_EQ(getGlobal(u"outer"), u"v");
  EXPECT_EQ(getGlobal(u"inner"), u"from the callback");
}

// A document holding a key twice: a write sets both, a removal removes both.
TEST_F(PlainValuesE2eTest, AKeyHeldTwiceChangesAsOne) {
  sandbox().writeFile(kFolder + "/shared.default.prefs",
                      "<prefs><property key=\"k\">one</property><property key=\"k\">two</property>"
                      "</prefs>");
  EXPECT_EQ(getGlobal(u"k"), u"two");
  EXPECT_EQ(setGlobal(u"k", u"new"), u"Success");
  EXPECT_EQ(getGlobal(u"k"), u"new");
  EXPECT_EQ(clearGlobal(u"k"), u"Success");
  EXPECT_EQ(getGlobal(u"k"), u"dflt");
  EXPECT_EQ(document(), "<prefs/>");
}

TEST_F(PlainValuesE2eTest, ACarriageReturnComesBackByteForByte) {
  EXPECT_EQ(setGlobal(u"k", u"a&#13;b&#13;&#10;c"), u"Success");
  EXPECT_EQ(getGlobal(u"k"), u"a\rb\r\nc");
  EXPECT_EQ(document(), "<prefs><property key=\"k\">a&#13;b&#13;\nc</property></prefs>");
}

TEST_F(PlainValuesE2eTest, EachDamagedDocumentIsKeptUnderItsOwnName) {
  const std::string damages[] = {"<prefs><first", "second damage"};
  for (const std::string& damaged : damages) {
    sandbox().writeFile(kFolder + "/shared.default.prefs", damaged);
    EXPECT_EQ(setGlobal(u"k", u"v"), u"Success");
  }
  EXPECT_EQ(sandbox().readFile(kFolder + "/shared.default.prefs.damaged"), damages[0]);
  EXPECT_EQ(sandbox().readFile(kFolder + "/shared.default.prefs.damaged-2"), damages[1]);
}

// A name cut short by U+0000 would name another document or key; a person GUID that can
// never name a document would make every later write of the person fail. Both are refused
// before anything is stored.
TEST_F(PlainValuesE2eTest, NamesThatCannotNameADocumentAreRefused) {
  EXPECT_EQ(ask(u"SetValue",
                u"<appID>a&#0;b</appID><key>k</key><value>v</value>"
                u"<global>true</global>"),
            u"Failure");
  EXPECT_EQ(ask(u"SetValue",
                u"<appID>a</appID><key>k&#0;x</key><value>v</value>"
                u"<global>true</global>"),
            u"Failure");
  EXPECT_EQ(ask(u"GetValue", u"<appID>a&#0;b</appID><key>k</key><global>true</global>"),
            u"Failure");
  EXPECT_FALSE(sandbox().exists(kFolder + "/a.default.prefs"));
  EXPECT_EQ(ask(u"SetValue", u"<appID>a</appID><key>k</key><value>queued</value>"), u"Failure");
  for (const Text& guid : {Text(u"a/b"), Text(u".."), Text(300, u'g'), Text(u"a&#0;b")}) {
    EXPECT_EQ(ask(u"SetPersonGuid", u"<pguid>" + guid + u"</pguid>"), u"Failure") << utf8(guid);
  }
  EXPECT_EQ(ask(u"SetPersonGuid", u"<pguid>P</pguid>"), u"Success");
  EXPECT_EQ(ask(u"GetValue", u"<appID>a</appID><key>k</key>"), u"queued");
}

}  // namespace
}  // namespace e2e
