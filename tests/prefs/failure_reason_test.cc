// Every "Failure" answer leaves one DEBUG line naming its reason in the extension's own log,
// and no value text in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "brumeutils/log_levels.h"
#include "prefs/preference_commands.h"
#include "prefs_test_support.h"
#include "support/logging/line_logger.h"

namespace prefstest {
namespace {

using namespace prefs;

using CommandFunction = CommandAnswer (*)(NativeString);

// Distinctive enough that finding it in the log can only mean a value was written there.
constexpr char kValue[] = "SECRET-VALUE-TEXT";

// Runs preference commands as a host would send them and compares the log lines they leave.
// Commands are called directly with a wrapped body; the answer comes back as UTF-8 while the
// reason goes to log_, so each test checks the two separately.
class FailureReasonTest : public PrefsTest {
 protected:
  // Wraps |inner| in the root element, so a case lists only the elements that matter to it.
  std::string run(CommandFunction command, const std::string& inner) {
    const CommandAnswer answer = command(N("<tavprefs>" + inner + "</tavprefs>"));
    // A command answers either with a fixed text or with one of its own; the fixed one counts
    // whenever its pointer is set.
    return U(answer.fixedAnswer != nullptr ? NativeString(answer.fixedAnswer) : answer.text);
  }
  // Lines gather here until clear(), so a test that expects an exact list clears it after its
  // preparations.
  testsupport::InstalledLineLogger log_;
};

struct ReasonCase {
  const char* what;
  bool withPerson;
  CommandFunction command;
  // An owned string, because several bodies are joined at run time from the value.
  std::string body;
  const char* line;  // after "<DEBUG> Preferences: "
};

TEST_F(FailureReasonTest, EachFailureLogsItsReasonOnce) {
  const std::string value = std::string("<value>") + kValue + "</value>";
  // Each body is valid except for the one thing its row is about. In the row with &#xD800; the
  // value is not empty, but the reference names half of a surrogate pair, which is no character
  // and cannot be stored.
  const ReasonCase cases[] = {
      {"get, no appID", true, &getValueCommand, "<key>k</key>",
       "GetValue answers Failure: the body names no appID"},
      {"get, no key", true, &getValueCommand, "<appID>A</appID>",
       "GetValue answers Failure: the body names no key"},
      {"set, no appID", true, &setValueCommand, "<key>k</key>" + value,
       "SetValue answers Failure: the body names no appID"},
      {"set, no key", true, &setValueCommand, "<appID>A</appID>" + value,
       "SetValue answers Failure: the body names no key"},
      {"set, empty value", true, &setValueCommand, "<appID>A</appID><key>k</key><value/>",
       "SetValue answers Failure: the body holds no value that can be stored (an empty one "
       "never is)"},
      {"set before the person", false, &setValueCommand, "<appID>A</appID><key>k</key>" + value,
       "SetValue answers Failure: not global and no person GUID yet: queued until "
       "SetPersonGuid, dropped at finalize"},
      {"set, app id no file name", true, &setValueCommand,
       "<appID>..</appID><key>k</key><global>true</global>" + value,
       "SetValue answers Failure: the application id cannot name a preference document"},
      {"set, value not storable", true, &setValueCommand,
       std::string("<appID>A</appID><key>k</key><value>") + kValue + "&#xD800;</value>",
       "SetValue answers Failure: the body holds no value that can be stored (an empty one "
       "never is)"},
      {"set, document not writable", true, &setValueCommand,
       "<appID>Blocked</appID><key>k</key>" + value,
       "SetValue answers Failure: the preference document could not be changed (the host log "
       "says why)"},
      {"set encrypted, vault not writable", true, &setValueCommand,
       "<appID>A</appID><key>k</key><encrypted>true</encrypted>" + value,
       "SetValue answers Failure: the vault could not be changed (this log says why)"},
      {"clear, no appID", true, &clearValueCommand, "<key>k</key>",
       "ClearValue answers Failure: the body names no appID"},
      {"clear, no key", true, &clearValueCommand, "<appID>A</appID>",
       "ClearValue answers Failure: the body names no key"},
      {"clear before the person", false, &clearValueCommand, "<appID>A</appID><key>k</key>",
       "ClearValue answers Failure: not global and no person GUID yet: not queued"},
      {"clear, app id no file name", true, &clearValueCommand,
       "<appID>a/b</appID><key>k</key><global>true</global>",
       "ClearValue answers Failure: the application id cannot name a preference document"},
      {"save, no appID", true, &saveCommand, "", "Save answers Failure: the body names no appID"},
      {"clear cache, no appID", true, &clearPrefCacheCommand, "",
       "ClearPrefCache answers Failure: the body names no appID"},
      {"person, no pguid", true, &setPersonGuidCommand, "",
       "SetPersonGuid answers Failure: the body names no pguid"},
      {"person, GUID no file name", true, &setPersonGuidCommand, "<pguid>a:b</pguid>",
       "SetPersonGuid answers Failure: the person GUID cannot name a preference document"},
  };
  // A folder where a document or the vault would be: neither can be written.
  std::filesystem::create_directories(docPath("Blocked.P.prefs"));
  // The folder names must match what the rows lead to: the appID Blocked with the person P set
  // below gives Blocked.P.prefs, and the encrypted row needs the vault.
  std::filesystem::create_directories(docPath("ksm.db"));
  // A logged line starts with its level as a number, then the name of the logger.
  const std::string prefix = std::to_string(brume::kLogDebug) + " Preferences: ";
  for (const ReasonCase& c : cases) {
    // A new store for every row: a person GUID left from an earlier row would let the rows "before
    // the person" succeed instead of fail.
    PreferenceStore::destroyInstance();
    PreferenceStore::createInstance();
    if (c.withPerson) {
      ASSERT_EQ(run(&setPersonGuidCommand, "<pguid>P</pguid>"), "Success");
    }
    // Drops what renewing the store and setting the person may have logged, leaving only the lines
    // of the command under test.
    log_.clear();
    EXPECT_EQ(run(c.command, c.body), "Failure") << c.what;
    // Comparing the whole list demands exactly one line, so a reason logged twice or an additional
    // message fails too.
    EXPECT_EQ(log_.linesOf("Preferences"), std::vector<std::string>{prefix + c.line}) << c.what;
    EXPECT_FALSE(log_.mentions(kValue)) << c.what;
  }
}

TEST_F(FailureReasonTest, BodiesTooLargeAndAMissingStoreSayWhy) {
  const std::string prefix = std::to_string(brume::kLogDebug) + " Preferences: ";
  // 9 MiB is above the size limit for a request. The appID and the key are present, so the size is
  // the only reason left to refuse it.
  const std::string large(9 * 1024 * 1024, 'x');
  EXPECT_EQ(run(&setValueCommand, "<appID>A</appID><key>k</key><value>" + large + "</value>"),
            "Failure");
  EXPECT_EQ(
      log_.linesOf("Preferences"),
      std::vector<std::string>{prefix + "SetValue answers Failure: the body is larger than any "
                                        "request is taken"});
  // A run of x can only come from the value, so even a shortened copy of the body in the log is
  // caught.
  EXPECT_FALSE(log_.mentions("xxxx"));
  log_.clear();
  // From here to createInstance the commands run with no store at all and must still answer and
  // log.
  PreferenceStore::destroyInstance();
  EXPECT_EQ(run(&getValueCommand, "<appID>A</appID><key>k</key>"), "Failure");
  EXPECT_EQ(run(&clearValueCommand, "<appID>A</appID><key>k</key>"), "Failure");
  PreferenceStore::createInstance();
  // The list is exact and in the order of the two commands; ending and making the store must add
  // no line under this name.
  EXPECT_EQ(log_.linesOf("Preferences"),
            (std::vector<std::string>{
                prefix + "GetValue answers Failure: the extension is not initialised",
                prefix + "ClearValue answers Failure: the extension is not initialised"}));
}

// Answers that are not "Failure" log no reason.
TEST_F(FailureReasonTest, OtherAnswersLogNoReason) {
  // Without a person, the SetValue below, which is not global, would answer "Failure" and log a
  // reason.
  ASSERT_EQ(run(&setPersonGuidCommand, "<pguid>P</pguid>"), "Success");
  EXPECT_EQ(run(&setValueCommand, "<appID>A</appID><key>k</key><value>v</value>"), "Success");
  EXPECT_EQ(run(&getValueCommand, "<appID>A</appID><key>k</key>"), "v");
  // A missing key with a default is a normal answer, not a failure.
  EXPECT_EQ(run(&getValueCommand, "<appID>A</appID><key>none</key><default>d</default>"), "d");
  EXPECT_EQ(run(&clearValueCommand, "<appID>A</appID><key>k</key>"), "Success");
  EXPECT_EQ(run(&saveCommand, "<appID>A</appID>"), "Success");
  // The log is not cleared in this test, so this covers all the commands above.
  EXPECT_TRUE(log_.linesOf("Preferences").empty());
}

}  // namespace
}  // namespace prefstest
