// The preferences service through the built library's exports, as a host drives it: the
// seven commands, the person scope and its queue, damaged documents, many host threads,
// and prefs-host's preference commands.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "extension_library.h"
#include "host_process.h"
#include "support/file_tree.h"

namespace e2e {
namespace {

using testsupport::filesUnder;

// Sends the preference messages to the loaded library and checks both the answers and the
// documents left in the sandbox, then does the same through the commands of prefs-host. Tests on
// the library share one store per initialisation: the person and the queue live in it, while
// documents on disk outlast it. Each prefs-host run begins without a person, so person-scoped
// steps name one in the same run, and values pass from run to run only through the documents.
class PreferencesE2eTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    sandbox().makeDirectories(kFolder);  // as the installation does
  }
  // Ends and restarts the library inside one test. The person and the queued writes go with the
  // old store; the sandbox and its documents stay.
  void reinitialise() {
    const Text bye = u"again";
    ASSERT_EQ(extension().finalize(wide(bye)), 1);
    // Zeroed, so the log callback is the only field set.
    HostInitRecord record = {};
    record.logCallback = &captureHostLog;
    ASSERT_EQ(extension().initialize(wide(startupDocument()), &record), 1);
  }
  // Relative to the sandbox root. Global values of an app are in "<appID>.default.prefs" here, a
  // person's in "<appID>.<person GUID>.prefs".
  const std::string kFolder = "data/Varnell/Brume";
};

TEST_F(PreferencesE2eTest, TheSevenCommandsWorkForPlainValues) {
  // A global write needs no person, so it succeeds before SetPersonGuid.
  EXPECT_EQ(ask(u"SetValue",
                u"<appID>app</appID><key>g</key><value>shared</value>"
                u"<global>true</global>"),
            u"Success");
  EXPECT_EQ(ask(u"SetPersonGuid", u"<pguid>{1111-2222}</pguid>"), u"Success");
  EXPECT_EQ(ask(u"SetValue", u"<appID>app</appID><key>k</key><value>mine &amp; yours</value>"),
            u"Success");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>k</key>"), u"mine & yours");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>g</key><global>true</global>"), u"shared");
  // The key g exists only in the global document. A read without the global flag does not fall
  // back to it, so the default is answered.
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>g</key><default>d</default>"), u"d");
  EXPECT_EQ(ask(u"Save", u"<appID>app</appID>"), u"Success");
  EXPECT_EQ(ask(u"ClearPrefCache", u"<appID>app</appID>"), u"");
  EXPECT_EQ(ask(u"ClearValue", u"<appID>app</appID><key>k</key>"), u"Success");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>k</key><default>gone</default>"), u"gone");
  EXPECT_EQ(ask(u"GetLocalConfigXmlPath", u"<appID>app</appID>"), u"<output></output>");
  EXPECT_EQ(ask(u"GetLocalConfigXmlPath", u""), u"<output/>");
  EXPECT_EQ(sandbox().readFile(kFolder + "/app.default.prefs"),
            "<prefs><property key=\"g\">shared</property></prefs>");
  // Clearing the last value leaves a document with an empty root; the file is not removed. The
  // braces of the GUID are kept in its name.
  EXPECT_EQ(sandbox().readFile(kFolder + "/app.{1111-2222}.prefs"), "<prefs/>");
}

TEST_F(PreferencesE2eTest, QueuedWritesWaitForThePersonAndDieWithTheStore) {
  // "Failure" here means not stored yet: without a person the write is queued. Both writes are for
  // one key, and the later one must win once SetPersonGuid applies the queue.
  EXPECT_EQ(ask(u"SetValue", u"<appID>app</appID><key>k</key><value>one</value>"), u"Failure");
  EXPECT_EQ(ask(u"SetValue", u"<appID>app</appID><key>k</key><value>two</value>"), u"Failure");
  EXPECT_EQ(ask(u"SetPersonGuid", u"<pguid>P</pguid>"), u"Success");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>k</key>"), u"two");

  // With the person known this goes to P's document, so it can still be read after both restarts
  // below, unlike the write of "late", which is only queued.
  EXPECT_EQ(ask(u"SetValue", u"<appID>app</appID><key>q</key><value>lost</value>"), u"Success");
  reinitialise();  // a new store: no person, empty queue
  EXPECT_EQ(ask(u"SetValue", u"<appID>app</appID><key>late</key><value>x</value>"), u"Failure");
  reinitialise();
  EXPECT_EQ(ask(u"SetPersonGuid", u"<pguid>P</pguid>"), u"Success");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>late</key><default>dropped</default>"),
            u"dropped");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>q</key>"), u"lost");
}

TEST_F(PreferencesE2eTest, ADamagedDocumentNeverBreaksAnAnswer) {
  // Cut off inside the second tag. The first property is complete, yet the read below must answer
  // the default and not "1".
  const std::string damaged = "<prefs><property key=\"a\">1</property><prop";
  sandbox().writeFile(kFolder + "/app.default.prefs", damaged);
  EXPECT_EQ(ask(u"GetValue",
                u"<appID>app</appID><key>a</key><default>d</default>"
                u"<global>true</global>"),
            u"d");
  EXPECT_EQ(ask(u"ClearValue", u"<appID>app</appID><key>a</key><global>true</global>"), u"Success");
  EXPECT_EQ(ask(u"SetValue",
                u"<appID>app</appID><key>b</key><value>2</value>"
                u"<global>true</global>"),
            u"Success");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>b</key><global>true</global>"), u"2");
  // The damaged bytes are kept unchanged beside the new document.
  EXPECT_EQ(sandbox().readFile(kFolder + "/app.default.prefs.damaged"), damaged);
}

TEST_F(PreferencesE2eTest, HostileNamesTouchNothingOutsideTheFolder) {
  // The first "Failure" makes the extension's own log, where its reason goes.
  EXPECT_EQ(ask(u"Save", u""), u"Failure");
  const std::set<std::string> before = filesUnder(sandbox().root());
  for (const Text& appID : {Text(u".."), Text(u"../../home/x"), Text(u"a\\b"), Text(u"/etc")}) {
    EXPECT_EQ(ask(u"SetValue", u"<appID>" + appID +
                                   u"</appID><key>k</key><value>v</value><global>true</global>"),
              u"Failure");
  }
  // A person GUID that can never name a document is refused; the write waits in the queue.
  EXPECT_EQ(ask(u"SetPersonGuid", u"<pguid>../../x</pguid>"), u"Failure");
  EXPECT_EQ(ask(u"SetValue", u"<appID>app</appID><key>k</key><value>v</value>"), u"Failure");
  // Neither the refused writes nor the queued one may have made a file.
  EXPECT_EQ(filesUnder(sandbox().root()), before);
}

// Host threads write at once, to shared and to separate documents; every write is kept.
TEST_F(PreferencesE2eTest, ConcurrentHostThreadsLoseNoWrite) {
  // Must come before the threads start: without a person the odd-numbered writes would be queued
  // and answered "Failure".
  ASSERT_EQ(ask(u"SetPersonGuid", u"<pguid>P</pguid>"), u"Success");
  constexpr int kThreads = 6;
  constexpr int kWrites = 20;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      const Text thread = utf16(std::to_string(t));
      for (int i = 0; i < kWrites; ++i) {
        // The thread number makes keys distinct, so threads compete for documents but never for a
        // key: thread 2 at i = 5 writes "vt2k5" under "t2k5".
        const Text key = u"t" + thread + u"k" + utf16(std::to_string(i));
        const Text scope = i % 2 == 0 ? Text(u"<global>true</global>") : Text();
        // Of 20 writes, the 7 with i divisible by 3 go to the thread's own app and 13 to "shared":
        // 6 global (2, 4, 8, 10, 14, 16) and 7 for the person.
        const Text app = i % 3 == 0 ? u"app" + thread : Text(u"shared");
        if (ask(u"SetValue", u"<appID>" + app + u"</appID><key>" + key + u"</key><value>v" + key +
                                 u"</value>" + scope) != u"Success" ||
            ask(u"GetValue", u"<appID>" + app + u"</appID><key>" + key + u"</key>" + scope) !=
                u"v" + key) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // Reads everything again after the join: a value its own thread saw could still have been
  // overwritten by another thread's later save of the same document.
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      const Text thread = utf16(std::to_string(t));
      const Text key = u"t" + thread + u"k" + utf16(std::to_string(i));
      const Text scope = i % 2 == 0 ? Text(u"<global>true</global>") : Text();
      const Text app = i % 3 == 0 ? u"app" + thread : Text(u"shared");
      EXPECT_EQ(ask(u"GetValue", u"<appID>" + app + u"</appID><key>" + key + u"</key>" + scope),
                u"v" + key);
    }
  }
}

class PrefsHostCommandsTest : public testsupport::SandboxTest {
 protected:
  // The log level goes in front of the command. The list is taken by value, so the caller's copy
  // is unchanged.
  HostRun host(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--log-level", "70"});
    return runPrefsHost(sandbox(), args, input);
  }
};

TEST_F(PrefsHostCommandsTest, OneShotCommandsPrintTheAnswerAndExitByIt) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
  };
  // Markup characters, both quotes and a closing value tag: the text comes back whole only if it
  // is escaped in the request and in the document.
  const std::string tricky = "a<b>&'\"</value>";
  // The order matters, since rows read what earlier rows stored: "v" set for P is read by the next
  // row, cleared by the one after, and then the default "none" is printed.
  const Case cases[] = {
      {{"set", "app", "k", tricky, "--global"}, 0, "Success\n"},
      {{"get", "app", "k", "--global"}, 0, tricky + "\n"},
      {{"get", "app", "k", "--default", "d"}, 0, "d\n"},
      {{"set", "app", "k", "v"}, 1, "Failure\n"},  // no person yet in this process
      {{"set", "app", "k", "v", "--person", "P", "--no-persist"}, 0, "Success\n"},
      {{"get", "app", "k", "--person", "P"}, 0, "v\n"},
      {{"clear", "app", "k", "--person", "P"}, 0, "Success\n"},
      {{"get", "app", "k", "--person", "P", "--default", "none"}, 0, "none\n"},
      {{"clear", "app", "k"}, 1, "Failure\n"},
      {{"set", "app", "s", "v", "--encrypted", "--global"}, 0, "Success\n"},
      {{"get", "app", "s", "--encrypted", "--global"}, 0, "v\n"},
      {{"save", "app"}, 0, "Success\n"},
      {{"clear-cache", "app"}, 0, "\n"},
      {{"person", "P"}, 0, "Success\n"},
      {{"config-path", "app"}, 0, "<output></output>\n"},
      // After "--" a value may look like an option.
      {{"set", "app", "dash", "--global", "--", "--not-an-option"}, 0, "Success\n"},
      {{"get", "--global", "--", "app", "dash"}, 0, "--not-an-option\n"},
  };
  for (const Case& c : cases) {
    const HostRun run = host(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[0];
  }
  // prefs-host made the folder, as the installation would.
  EXPECT_TRUE(sandbox().exists("data/Varnell/Brume/app.default.prefs"));
}

TEST_F(PrefsHostCommandsTest, UsageErrorsExitTwo) {
  // In turn: a missing key, a missing value, an unknown option, an option without its value, an
  // extra argument, and an option that clear does not take.
  const std::vector<std::vector<std::string>> cases = {
      {"get", "app"},
      {"set", "app", "k"},
      {"get", "app", "k", "--bogus"},
      {"get", "app", "k", "--default"},
      {"save", "app", "extra"},
      {"clear", "a", "k", "--no-persist"},
  };
  for (const std::vector<std::string>& args : cases) {
    EXPECT_EQ(host(args).exitCode, 2) << args[0] << " " << args.size();
  }
}

TEST_F(PrefsHostCommandsTest, ShellKeepsThePersonAndTheQueue) {
  // All lines share one process, so "person P" applies the write queued by the first line. Quoted
  // words may hold spaces and backslash-escaped quotes, while the body after a message name is
  // taken without quoting.
  const HostRun run = host({"shell"},
                           "set app k 'queued value'\n"
                           "person P\n"
                           "get app k\n"
                           "set app \"it's\" \"a \\\"quoted\\\" <value>\"\n"
                           "get app \"it's\"\n"
                           "GetValue <tavprefs><appID>app</appID><key>k</key></tavprefs>\n"
                           "clear app k\n"
                           "get app k --default gone\n");
  // The first line, sent before the person is known, is the last that failed.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out,
            "Failure\nSuccess\nqueued value\nSuccess\na \"quoted\" <value>\nqueued value\n"
            "Success\ngone\n");
}

}  // namespace
}  // namespace e2e
