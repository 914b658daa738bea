// The seven commands from request body to answer: argument rules, defaults, fixed answers,
// entry log lines, and bodies that are missing, empty, repeated, foreign or hostile.
#include "prefs/preference_commands.h"

#include <gtest/gtest.h>

#include "config/signing_test_support.h"
#include "platform/fault_injection_env.h"
#include "prefs/request_body.h"
#include "prefs_test_support.h"

namespace prefstest {
namespace {

using namespace prefs;
// The publisher of the configuration check's tests signs the configurations here.
using configtest::md5Of;
using configtest::signatureDocument;
using configtest::signWithRecovery;
using configtest::testPublisher;

using CommandFunction = CommandAnswer (*)(NativeString);

// The answer as the host would see it.
std::string answerOf(const CommandAnswer& answer) {
  // A non-null fixedAnswer wins over text, so the string alone does not tell an empty text from an
  // empty fixed answer. Tests that care about the difference look at the two fields themselves.
  return U(answer.fixedAnswer != nullptr ? NativeString(answer.fixedAnswer) : answer.text);
}

// Fixture of the command tests. A request body goes in as an ordinary string through run(), which
// hands it to the command and folds the answer to one string; get(), set() and person() build the
// body around their arguments first. Tests that need a foreign root, broken XML or bare UTF-16
// units skip those helpers and pass the whole body.
class PreferenceCommandsTest : public PrefsTest {
 protected:
  std::string run(CommandFunction command, const std::string& body) {
    return answerOf(command(N(body)));
  }
  // The root element is added here, so callers pass just its children. With no default given, ""
  // means that nothing was found.
  std::string get(const std::string& inner) {
    return run(&getValueCommand, "<tavprefs>" + inner + "</tavprefs>");
  }
  std::string set(const std::string& inner) {
    return run(&setValueCommand, "<tavprefs>" + inner + "</tavprefs>");
  }
  // Personal reads and writes, those without global set to true, need this call first. It returns
  // void because ASSERT_EQ can stand only in such a function.
  void person(const std::string& guid) {
    ASSERT_EQ(run(&setPersonGuidCommand, "<tavprefs><pguid>" + guid + "</pguid></tavprefs>"),
              "Success");
  }
  // Lines gather here until clear(), so a test that judges the lines of one command clears it just
  // before the call.
  HostLogCapture log_;
};

// The body is the whole request, root included, because some cases are about the root itself or
// about text that is not XML.
struct BodyCase {
  const char* what;
  CommandFunction command;
  const char* body;
  const char* answer;
};

// Every check that fails answers at once, whatever else the body holds.
TEST_F(PreferenceCommandsTest, BodiesWithoutTheirArgumentsAreRefused) {
  // Each body lacks what its command needs. The set and clear cases carry global=true because no
  // person is set here: a personal write would answer "Failure" for that reason alone and hide
  // whether the argument check works. The configuration command refuses with "<output/>", not
  // "Failure".
  const BodyCase cases[] = {
      {"get, no body", &getValueCommand, "", "Failure"},
      {"get, not xml", &getValueCommand, "appID=A&key=k", "Failure"},
      {"get, no appID", &getValueCommand, "<tavprefs><key>k</key></tavprefs>", "Failure"},
      {"get, empty appID", &getValueCommand, "<tavprefs><appID/><key>k</key></tavprefs>",
       "Failure"},
      {"get, no key", &getValueCommand, "<tavprefs><appID>A</appID></tavprefs>", "Failure"},
      {"get, other root", &getValueCommand, "<prefs><appID>A</appID><key>k</key></prefs>",
       "Failure"},
      {"set, no value", &setValueCommand,
       "<tavprefs><appID>A</appID><key>k</key><global>true</global></tavprefs>", "Failure"},
      {"set, empty value", &setValueCommand,
       "<tavprefs><appID>A</appID><key>k</key><value></value><global>true</global></tavprefs>",
       "Failure"},
      {"set, no key", &setValueCommand,
       "<tavprefs><appID>A</appID><value>v</value><global>true</global></tavprefs>", "Failure"},
      {"clear, no key", &clearValueCommand,
       "<tavprefs><appID>A</appID><global>true</global></tavprefs>", "Failure"},
      {"clear, no appID", &clearValueCommand,
       "<tavprefs><key>k</key><global>true</global></tavprefs>", "Failure"},
      {"save, no appID", &saveCommand, "<tavprefs><global>true</global></tavprefs>", "Failure"},
      {"clear cache, no appID", &clearPrefCacheCommand, "<tavprefs/>", "Failure"},
      {"person, no pguid", &setPersonGuidCommand, "<tavprefs><appID>A</appID></tavprefs>",
       "Failure"},
      {"person, empty pguid", &setPersonGuidCommand, "<tavprefs><pguid></pguid></tavprefs>",
       "Failure"},
      {"config, no appID", &getLocalConfigXmlPathCommand, "<tavprefs/>", "<output/>"},
      {"config, not xml", &getLocalConfigXmlPathCommand, "<tavprefs>", "<output/>"},
  };
  // Comes before the listing, so that a file this call may make is in both listings and does not
  // count as a change.
  startOwnLog();
  const std::set<std::string> files = filesUnder(sandbox().root());
  for (const BodyCase& c : cases) {
    EXPECT_EQ(run(c.command, c.body), c.answer) << c.what;
  }
  // The listing compares names, so this shows that no refused request made or removed a file. It
  // would not show changed contents.
  EXPECT_EQ(filesUnder(sandbox().root()), files);
}

// A default is used only while the key is absent: the same request answers "fallback" before the
// write and "stored" after it.
TEST_F(PreferenceCommandsTest, GetAnswersTheValueOrTheDefault) {
  person("P");
  EXPECT_EQ(get("<appID>A</appID><key>k</key><default>fallback</default>"), "fallback");
  // Called without run() to see the fields: an absent key with no default is a successful, empty
  // text, while a refused request would set fixedAnswer.
  const CommandAnswer none = getValueCommand(u"<tavprefs><appID>A</appID><key>k</key></tavprefs>");
  EXPECT_EQ(none.fixedAnswer, nullptr);
  EXPECT_TRUE(none.text.empty());
  ASSERT_EQ(set("<appID>A</appID><key>k</key><value>stored</value>"), "Success");
  EXPECT_EQ(get("<appID>A</appID><key>k</key><default>fallback</default>"), "stored");
}

TEST_F(PreferenceCommandsTest, OnlyTheExactTextTrueCounts) {
  person("P");
  // "TRUE" is not true: the value is plain and personal, not encrypted and global.
  ASSERT_EQ(set("<appID>A</appID><key>k</key><value>v</value><encrypted>TRUE</encrypted>"
                "<global>True</global>"),
            "Success");
  // Had "TRUE" counted, the value would sit in the vault and this plain read would answer an empty
  // text.
  EXPECT_EQ(get("<appID>A</appID><key>k</key>"), "v");
  // Had "True" counted as global, this read would find "v". The value is in the person's document,
  // so the global one has nothing under the key.
  EXPECT_EQ(get("<appID>A</appID><key>k</key><global>true</global>"), "");
  // Without persist, or with any persist text, the write is the same.
  for (const char* persist : {"", "<persist>false</persist>", "<persist>no</persist>"}) {
    EXPECT_EQ(set(std::string("<appID>A</appID><key>p</key><value>x</value>") + persist),
              "Success");
  }
  // Encrypted values live in the vault, apart from the document's.
  EXPECT_EQ(set("<appID>A</appID><key>s</key><value>v</value><encrypted>true</encrypted>"),
            "Success");
  // The default "d" is there to tell a miss from a hit: "v" can come only from the vault.
  EXPECT_EQ(get("<appID>A</appID><key>s</key><default>d</default><encrypted>true</encrypted>"),
            "v");
  // The same key with "True" is a plain read. Nothing plain was stored under "s", so the default
  // comes back, which also shows that the encrypted write left the document alone.
  EXPECT_EQ(get("<appID>A</appID><key>s</key><default>d</default><encrypted>True</encrypted>"),
            "d");
}

TEST_F(PreferenceCommandsTest, RepeatedElementsTakeTheFirst) {
  // Three elements are repeated at once. The write is global, so no person is needed and the file
  // name depends on the application id alone.
  ASSERT_EQ(set("<appID>A</appID><appID>B</appID><key>k1</key><key>k2</key>"
                "<value>one</value><value>two</value><global>true</global>"),
            "Success");
  // Finding "one" under A and k1 proves the first choice for all three: a later id, key or value
  // would make this read miss or answer "two".
  EXPECT_EQ(get("<appID>A</appID><key>k1</key><global>true</global>"), "one");
  EXPECT_FALSE(sandbox().exists(docRelative("B.default.prefs")));
}

TEST_F(PreferenceCommandsTest, MarkupAndQuerySyntaxTravelAsText) {
  person("P");
  // Markup is written as references or CDATA because it must survive the request's own parsing.
  // The third key would, if pasted into a quoted XPath test, close the quote and add a second
  // query for the key "b"; its value looks like a query step as well.
  const std::pair<const char*, const char*> cases[] = {
      {"&lt;b&gt;", "&amp;&lt;/value&gt;"},   {"it's", "say \"x\""},
      {"a'] | //*[@key='b", "[1]/../.."},     {"dir/key", "C:\\path\\file"},
      {"<![CDATA[<raw>]]>", "<![CDATA[&]]>"},
  };
  // All pairs are stored before any is read, so a key that matched another one's property would
  // overwrite it and show up in the reads below.
  for (const auto& [key, value] : cases) {
    ASSERT_EQ(
        set(std::string("<appID>A</appID><key>") + key + "</key><value>" + value + "</value>"),
        "Success")
        << key;
  }
  // The references are undone once: "&amp;&lt;/value&gt;" was stored as "&</value>" and comes back
  // as that plain text, not escaped again.
  EXPECT_EQ(get("<appID>A</appID><key>&lt;b&gt;</key>"), "&</value>");
  EXPECT_EQ(get("<appID>A</appID><key>it's</key>"), "say \"x\"");
  EXPECT_EQ(get("<appID>A</appID><key>a'] | //*[@key='b</key>"), "[1]/../..");
  EXPECT_EQ(get("<appID>A</appID><key>dir/key</key>"), "C:\\path\\file");
  // Stored through CDATA and asked for through references: both spell the key "<raw>", so they
  // must meet in one property.
  EXPECT_EQ(get("<appID>A</appID><key>&lt;raw&gt;</key>"), "&");
  // The document, and the lock file its changes take beside it.
  EXPECT_EQ(filesUnder(sandbox().path("data/Varnell/Brume")),
            (std::set<std::string>{"A.P.prefs", "A.P.prefs.lock"}));
}

TEST_F(PreferenceCommandsTest, AppIdsAndPersonsThatAreNotFileNamesFail) {
  startOwnLog();
  const std::set<std::string> files = filesUnder(sandbox().root());
  // The id itself is judged, not the finished file name: "." would give "..default.prefs", which
  // is a possible name, and is refused all the same.
  for (const char* appID : {"..", ".", "../x", "a/b", "a\\b", "x:y"}) {
    EXPECT_EQ(set(std::string("<appID>") + appID +
                  "</appID><key>k</key><value>v</value><global>true</global>"),
              "Failure")
        << appID;
    // A read with an unusable id is not a refused request. It counts as a value that was not
    // found, so the caller's default is the answer where the write says "Failure".
    EXPECT_EQ(get(std::string("<appID>") + appID +
                  "</appID><key>k</key><default>d</default>"
                  "<global>true</global>"),
              "d");
  }
  EXPECT_EQ(filesUnder(sandbox().root()), files);
}

// A body larger than 16 MiB (UTF-16, as the host hands it over) is refused before it is
// parsed: each command answers its failure answer and says why. One of 16 MiB is taken.
TEST_F(PreferenceCommandsTest, BodiesLargerThanSixteenMiBAreRefusedBeforeTheyAreParsed) {
  const std::string head = "<tavprefs><appID>A</appID><key>k</key><global>true</global><value>";
  const std::string tail = "</value></tavprefs>";
  // The limit counts bytes and a UTF-16 unit has two: 8 * 1024 * 1024 = 8388608 units are 16777216
  // bytes. The body is plain ASCII, so one char here becomes one unit.
  const size_t limitUnits = 8 * 1024 * 1024;
  // Padded to exactly the limit. Head and tail take 66 + 19 = 85 characters, which leaves a value
  // of 8388523.
  std::string body = head + std::string(limitUnits - head.size() - tail.size(), 'v') + tail;
  ASSERT_EQ(run(&setValueCommand, body), "Success");
  // One more character makes 8388609 units, the 16777218 bytes named in the log line. It goes in
  // at the start of the value, so the body stays well-formed and its size is the sole reason to
  // refuse it.
  body.insert(head.size(), "w");
  const struct {
    CommandFunction command;
    const char* message;
    const char* answer;
  } cases[] = {
      {&getValueCommand, "GetValue", "Failure"},
      {&setValueCommand, "SetValue", "Failure"},
      {&clearValueCommand, "ClearValue", "Failure"},
      {&saveCommand, "Save", "Failure"},
      {&clearPrefCacheCommand, "ClearPrefCache", "Failure"},
      {&setPersonGuidCommand, "SetPersonGuid", "Failure"},
      {&getLocalConfigXmlPathCommand, "GetLocalConfigXmlPath", "<output/>"},
  };
  // The answer alone would prove little: this body has no pguid, so SetPersonGuid would fail at
  // any size. The log line, read from a freshly cleared capture, shows that size was the reason.
  for (const auto& c : cases) {
    log_.clear();
    EXPECT_EQ(run(c.command, body), c.answer) << c.message;
    EXPECT_TRUE(log_.contains(40, std::string("Refused ") + c.message +
                                      " request: its body of 16777218 bytes is larger than "
                                      "16777216 bytes"))
        << c.message;
  }
  for (const char* encrypted : {"false", "true"}) {
    std::string encryptedBody = body;
    // "<value>" is 7 characters long, so the new element lands just before it, as a sibling and
    // not inside the value.
    encryptedBody.insert(head.size() - 7, std::string("<encrypted>") + encrypted + "</encrypted>");
    EXPECT_EQ(run(&setValueCommand, encryptedBody), "Failure") << encrypted;
  }
  // Still the value of the body that was taken. The refused ones carry a value one character
  // longer, so a write that slipped through would change this size.
  EXPECT_EQ(get("<appID>A</appID><key>k</key><global>true</global>").size(),
            limitUnits - head.size() - tail.size());
}

// Documents move between Linux and Windows: a name that Windows keeps for a device, or
// that holds a character no Windows file name may hold, is refused on both, as an
// application id and as a person GUID. Names that only look like one are taken.
TEST_F(PreferenceCommandsTest, WindowsDeviceNamesAndCharactersAreRefusedEverywhere) {
  struct NameCase {
    const char* name;  // as written in a request body
    bool refused;
  };
  // The cases fix the rule's edges. Case does not matter, and the part before the first dot
  // decides: "com9.x" is refused, "a.CON" is taken. Numbered ports run from 1 to 9, so COM0, COM10
  // and a bare LPT are ordinary names. The references stand for "<" and ">", which a body cannot
  // hold bare.
  const NameCase cases[] = {
      {"CON", true},    {"con", true},      {"Con.txt", true},     {"PRN", true},
      {"AUX", true},    {"nul", true},      {"NUL.default", true}, {"COM1", true},
      {"com9.x", true}, {"LPT1", true},     {"lPt9", true},        {"a&lt;b", true},
      {"a&gt;b", true}, {"a\"b", true},     {"a|b", true},         {"a?b", true},
      {"a*b", true},    {"CONSOLE", false}, {"NULL", false},       {"COM0", false},
      {"COM10", false}, {"LPT", false},     {"xCON", false},       {"a.CON", false},
      {"con-1", false}, {"AUX_2.x", false},
  };
  for (const NameCase& c : cases) {
    const std::string name = c.name;
    startOwnLog();
    // Taken anew in each round, because the names that are accepted leave documents behind.
    const std::set<std::string> before = filesUnder(sandbox().root());
    // Global, so that neither the absence of a person nor the GUID accepted in an earlier round
    // has a say in the answer.
    EXPECT_EQ(set("<appID>" + name + "</appID><key>k</key><value>v</value><global>true</global>"),
              c.refused ? "Failure" : "Success")
        << name;
    if (c.refused) {
      EXPECT_EQ(filesUnder(sandbox().root()), before) << name;
    }
    // The same name as a person GUID must get the same verdict. An accepted one becomes the
    // current person, which the global writes of later rounds do not use.
    EXPECT_EQ(run(&setPersonGuidCommand, "<tavprefs><pguid>" + name + "</pguid></tavprefs>"),
              c.refused ? "Failure" : "Success")
        << name;
  }
}

// A person GUID that can never name a document is refused before it is taken, so the
// writes queued for the person wait for one that can.
TEST_F(PreferenceCommandsTest, PersonGuidsThatCanNeverNameADocumentAreRefused) {
  // "Failure" here means "not yet": with no person known the write is queued, and the last line of
  // the test reads it back.
  ASSERT_EQ(set("<appID>A</appID><key>k</key><value>queued</value>"), "Failure");
  startOwnLog();
  const std::set<std::string> files = filesUnder(sandbox().root());
  // Separators, dot names, a colon and U+0000, then one GUID that is merely too long: with 222
  // letters the temporary file's name would come to 256 bytes, one more than fits.
  const std::string unusable[] = {"a/b", "..",   ".",      "../../escape",
                                  "c:d", "a\\b", "a&#0;b", std::string(222, 'g')};
  for (const std::string& guid : unusable) {
    EXPECT_EQ(run(&setPersonGuidCommand, "<tavprefs><pguid>" + guid + "</pguid></tavprefs>"),
              "Failure")
        << guid;
    // A GUID holding U+0000 is refused as a missing one is, without a line of its own.
    const bool nul = guid.find("&#0;") != std::string::npos;
    // Checks both directions: the line must be there for an ordinary bad GUID and must be absent
    // for one holding U+0000. The quoted GUID ties the line to this round, so the capture need not
    // be cleared.
    EXPECT_EQ(log_.contains(
                  40, "Refused person GUID '" + guid + "': it cannot name a preference document"),
              !nul)
        << guid;
  }
  EXPECT_EQ(filesUnder(sandbox().root()), files);
  // The longest that fits: "A." + GUID + ".prefs" + ".tmp-<ten digits>-<ten digits>" is
  // 255 bytes.
  person(std::string(221, 'g'));
  // The refused GUIDs neither used up nor dropped the queued write: it went to the first person
  // that was accepted.
  EXPECT_EQ(get("<appID>A</appID><key>k</key>"), "queued");
}

// A character reference to U+0000 would cut a name short ("a&#0;b" would name "a"), so a
// name holding one is refused like a missing one; other texts keep what comes before it.
TEST_F(PreferenceCommandsTest, NamesHoldingUPlusZeroAreRefused) {
  // With a person set, a personal write can succeed, so each "Failure" below comes from the name
  // and not from a missing person.
  person("P");
  // U+0000 is spelled in decimal, in hexadecimal and with an extra zero, and stands inside, at the
  // end, at the start and alone, since a cut would leave a different name each time.
  const BodyCase cases[] = {
      {"get, app", &getValueCommand, "<tavprefs><appID>a&#0;b</appID><key>k</key></tavprefs>",
       "Failure"},
      {"get, key", &getValueCommand, "<tavprefs><appID>a</appID><key>k&#x0;x</key></tavprefs>",
       "Failure"},
      {"set, app", &setValueCommand,
       "<tavprefs><appID>a&#0;b</appID><key>k</key><value>v</value></tavprefs>", "Failure"},
      {"set, key", &setValueCommand,
       "<tavprefs><appID>a</appID><key>&#0;</key><value>v</value></tavprefs>", "Failure"},
      {"clear, app", &clearValueCommand, "<tavprefs><appID>a&#0;b</appID><key>k</key></tavprefs>",
       "Failure"},
      {"clear, key", &clearValueCommand, "<tavprefs><appID>a</appID><key>k&#00;</key></tavprefs>",
       "Failure"},
      {"save", &saveCommand, "<tavprefs><appID>a&#0;b</appID></tavprefs>", "Failure"},
      {"clear cache", &clearPrefCacheCommand, "<tavprefs><appID>a&#0;</appID></tavprefs>",
       "Failure"},
      {"config", &getLocalConfigXmlPathCommand, "<tavprefs><appID>&#0;a</appID></tavprefs>",
       "<output/>"},
  };
  // The bait for a cut name: "a&#0;b" would become "a" and "k&#x0;x" would become "k". A read
  // would then answer "kept", a clear would remove the value and a set would replace it.
  ASSERT_EQ(set("<appID>a</appID><key>k</key><value>kept</value>"), "Success");
  const std::string before = sandbox().readFile(docRelative("a.P.prefs"));
  for (const BodyCase& c : cases) {
    EXPECT_EQ(run(c.command, c.body), c.answer) << c.what;
  }
  EXPECT_EQ(sandbox().readFile(docRelative("a.P.prefs")), before);
  // A value to store is refused the same way; a default text ends at U+0000, as the
  // parser has always read it.
  EXPECT_EQ(set("<appID>a</appID><key>k</key><value>v&#0;w</value>"), "Failure");
  // The key exists, so the odd default plays no part. The next read has no such key and shows the
  // default cut from "d", U+0000, "e" to "d".
  EXPECT_EQ(get("<appID>a</appID><key>k</key><default>d&#0;e</default>"), "kept");
  EXPECT_EQ(get("<appID>a</appID><key>none</key><default>d&#0;e</default>"), "d");
}

// A text that would be stored changed (cut at U+0000, or a lone surrogate turned into
// U+FFFD, so that two keys become one) answers "Failure", plain and encrypted alike, and
// nothing is written.
TEST_F(PreferenceCommandsTest, TextsThatWouldBeStoredChangedAreRefused) {
  person("P");
  // Built from a count and a unit because a universal character name in a literal may not name a
  // surrogate.
  const NativeString high(1, char16_t{0xD800});
  const NativeString low(1, char16_t{0xDC00});
  // The texts are kept in UTF-16, since well-formed UTF-8, which the string helpers are fed, has
  // no form for a lone surrogate.
  struct Case {
    const char* what;
    NativeString appID, key, value;
  } cases[] = {
      {"value with NUL", u"A", u"k", u"v&#0;w"},
      {"value with a lone high surrogate", u"A", u"k", u"v" + high},
      {"value with a lone low surrogate", u"A", u"k", low + u"v"},
      {"value with a reference to a surrogate", u"A", u"k", u"v&#xD800;"},
      {"value with a reversed pair", u"A", u"k", low + high},
      {"key with a lone surrogate", u"A", u"a" + high, u"v"},
      {"key with the other lone surrogate", u"A", u"a" + low, u"v"},
      {"key with a referenced surrogate", u"A", u"a&#56320;", u"v"},
      {"app id with a lone surrogate", u"A" + high, u"k", u"v"},
  };
  // Run once for the document and once for the vault: a check made on one path alone would let the
  // other store a changed text.
  for (const char* encrypted : {"false", "true"}) {
    startOwnLog();
    const std::set<std::string> files = filesUnder(sandbox().root());
    for (const Case& c : cases) {
      const NativeString body = u"<tavprefs><appID>" + c.appID + u"</appID><key>" + c.key +
                                u"</key><value>" + c.value + u"</value><encrypted>" + N(encrypted) +
                                u"</encrypted></tavprefs>";
      // The command is called directly with the UTF-16 body, so the lone units reach it
      // unconverted.
      EXPECT_EQ(answerOf(setValueCommand(body)), "Failure") << c.what << ", " << encrypted;
    }
    EXPECT_EQ(filesUnder(sandbox().root()), files) << encrypted;
  }
  // The second element is spelled out as a NativeString because the list's type is deduced, which
  // needs elements of one type.
  for (const NativeString& guid : {u"P" + high, NativeString(u"P&#xDFFF;")}) {
    EXPECT_EQ(answerOf(setPersonGuidCommand(u"<tavprefs><pguid>" + guid + u"</pguid></tavprefs>")),
              "Failure");
  }
  // A pair is a character like any other, in the body or as references.
  const NativeString pair = NativeString(1, char16_t{0xD83D}) + char16_t{0xDE00};
  for (const char* encrypted : {"false", "true"}) {
    // The write and the read share this tail, so both go to the same place, plain or encrypted.
    const NativeString tail = u"<encrypted>" + N(encrypted) + u"</encrypted></tavprefs>";
    ASSERT_EQ(answerOf(setValueCommand(u"<tavprefs><appID>A</appID><key>p" + pair +
                                       u"</key><value>v" + pair + u"</value>" + tail)),
              "Success");
    // Written as two units and asked for as one reference: D83D gives 3D shifted left by ten,
    // F400, DE00 adds 200, and with 10000 that makes 1F600. Both spellings must name the same key.
    const CommandAnswer read =
        getValueCommand(u"<tavprefs><appID>A</appID><key>p&#x1F600;</key>" + tail);
    EXPECT_EQ(read.text, u"v" + pair) << encrypted;
  }
}

// Without a person, a personal set answers "Failure" but is kept and replayed in order, so "later"
// wins over "early". A personal clear is not kept: had it been replayed, the key would be gone
// after person().
TEST_F(PreferenceCommandsTest, WritesBeforeThePersonAreReplayedWhenItArrives) {
  EXPECT_EQ(set("<appID>A</appID><key>k</key><value>early</value>"), "Failure");
  EXPECT_EQ(set("<appID>A</appID><key>k</key><value>later</value>"), "Failure");
  EXPECT_EQ(run(&clearValueCommand, "<tavprefs><appID>A</appID><key>k</key></tavprefs>"),
            "Failure");
  // A global write depends on no person and takes effect at once, even with personal writes
  // waiting.
  EXPECT_EQ(set("<appID>A</appID><key>g</key><value>now</value><global>true</global>"), "Success");
  person("P");
  EXPECT_EQ(get("<appID>A</appID><key>k</key>"), "later");
  // The same request that failed above now succeeds, since its person's document can be named.
  EXPECT_EQ(run(&clearValueCommand, "<tavprefs><appID>A</appID><key>k</key></tavprefs>"),
            "Success");
  EXPECT_EQ(get("<appID>A</appID><key>k</key><default>gone</default>"), "gone");
}

TEST_F(PreferenceCommandsTest, SaveAndClearCacheTouchNoFile) {
  ASSERT_EQ(set("<appID>A</appID><key>k</key><value>v</value><global>true</global>"), "Success");
  const std::string before = sandbox().readFile(docRelative("A.default.prefs"));
  startOwnLog();
  const std::set<std::string> files = filesUnder(sandbox().root());
  EXPECT_EQ(run(&saveCommand, "<tavprefs><appID>A</appID><global>true</global></tavprefs>"),
            "Success");
  // Success is an empty text with no fixed answer, unlike the "Success" of save, so the fields are
  // checked instead of the folded string.
  const CommandAnswer cleared =
      clearPrefCacheCommand(u"<tavprefs><appID>A</appID><encrypted>true</encrypted></tavprefs>");
  EXPECT_EQ(cleared.fixedAnswer, nullptr);
  EXPECT_TRUE(cleared.text.empty());
  EXPECT_EQ(filesUnder(sandbox().root()), files);
  // Equal listings would miss a rewrite in place, so the document's bytes are compared too.
  EXPECT_EQ(sandbox().readFile(docRelative("A.default.prefs")), before);
}

TEST_F(PreferenceCommandsTest, EachCommandLogsItsEntryLine) {
  struct Case {
    CommandFunction command;
    int level;
    const char* className;
    const char* text;
  };
  // Level 10 is expected of the two commands GetValue and ClearPrefCache, 30 of the others. The
  // configuration command alone names a class.
  const Case cases[] = {
      {&getValueCommand, 10, "", "Inside GetValue"},
      {&setValueCommand, 30, "", "Inside SetValue"},
      {&clearValueCommand, 30, "", "Inside ClearValue"},
      {&saveCommand, 30, "", "Inside Save"},
      {&clearPrefCacheCommand, 10, "", "Inside ClearPrefCache"},
      {&setPersonGuidCommand, 30, "", "Inside SetPersonGuid"},
      {&getLocalConfigXmlPathCommand, 30, "TavPrefsMessageProcessor",
       "Inside GetLocalConfigXmlPath"},
  };
  for (const Case& c : cases) {
    log_.clear();
    // An empty body is refused, yet the entry line must still come first: it is logged before the
    // arguments are looked at.
    c.command(u"");
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(log_.lines().empty()) << c.text;
    const LoggedLine first = log_.lines().front();
    EXPECT_EQ(first.level, c.level) << c.text;
    EXPECT_EQ(first.className, c.className) << c.text;
    EXPECT_EQ(first.text, c.text);
  }
  log_.clear();
  // A body with an application id is needed here: the line that names the id cannot come from the
  // refused requests above.
  run(&saveCommand, "<tavprefs><appID>A</appID></tavprefs>");
  EXPECT_TRUE(log_.contains(10, "save for A"));
  run(&clearPrefCacheCommand, "<tavprefs><appID>A</appID></tavprefs>");
  EXPECT_TRUE(log_.contains(10, "clearPrefCache for A"));
}

TEST_F(PreferenceCommandsTest, WithoutAStoreTheCommandsFail) {
  PreferenceStore::destroyInstance();
  EXPECT_EQ(set("<appID>A</appID><key>k</key><value>v</value><global>true</global>"), "Failure");
  // With no store even a read that brings a default fails. This differs from a key or a usable
  // document that is not found, where the default is the answer.
  EXPECT_EQ(get("<appID>A</appID><key>k</key><default>d</default>"), "Failure");
  EXPECT_EQ(run(&setPersonGuidCommand, "<tavprefs><pguid>P</pguid></tavprefs>"), "Failure");
  // The checks above are EXPECTs, which do not leave the test on failure, so the store is put back
  // whatever they find.
  PreferenceStore::createInstance();
}

// Adds what the configuration command needs to the fixture: the publisher's public key in the
// registry and a way to write a configuration with its signature. A test writes the pair, may then
// disturb it or the environment, and reads the path through ask().
class ConfigPathCommandTest : public PreferenceCommandsTest {
 protected:
  void SetUp() override {
    PreferenceCommandsTest::SetUp();
    sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Brume", "ConfigSigningKey",
                               testPublisher().publicBase64);
  }
  // The signature document holds the content's length in decimal and its signed MD5, so it fits
  // these exact bytes. Writing the configuration again on its own leaves a signature that no
  // longer matches.
  void writeSignedConfig(const std::string& content) {
    sandbox().writeFile(kConfig, content);
    sandbox().writeFile(kSignature,
                        signatureDocument(std::to_string(content.size()),
                                          signWithRecovery(testPublisher(), md5Of(content))));
  }
  std::string ask() {
    return run(&getLocalConfigXmlPathCommand, "<tavprefs><appID>A</appID></tavprefs>");
  }

  // The two names differ in their extension alone: the signature lies beside the configuration it
  // covers.
  const std::string kConfig = "sysroot/opt/Varnell/Varnell Quillane/TavConfig.xml";
  const std::string kSignature = "sysroot/opt/Varnell/Varnell Quillane/TavConfig.sig";
};

TEST_F(ConfigPathCommandTest, AnswersThePathOfASignedConfiguration) {
  writeSignedConfig("<TavConfig/>");
  EXPECT_EQ(ask(), "<output>" + sandbox().path(kConfig) + "</output>");
}

// On ARM64 the product folder is the 64-bit program-files folder that the registry names;
// elsewhere the program-files folder of this (32-bit) build's view.
TEST_F(ConfigPathCommandTest, OnArm64TheSixtyFourBitProductFolderIsUsed) {
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                             "ProgramFilesDir", sandbox().path("pf64"));
  const std::string arm64Config = "pf64/Varnell/Varnell Quillane/TavConfig.xml";
  const std::string content = "<TavConfig/>";
  // Both folders get a validly signed configuration, so either could be answered and the path
  // returned shows which folder was chosen.
  for (const std::string& file : {kConfig, arm64Config}) {
    sandbox().writeFile(file, content);
    // Dropping the last three characters, "xml", and adding "sig" gives the signature's name in
    // the same folder.
    sandbox().writeFile(file.substr(0, file.size() - 3) + "sig",
                        signatureDocument(std::to_string(content.size()),
                                          signWithRecovery(testPublisher(), md5Of(content))));
  }
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  // Declared after the environment it points to, so it is destroyed first and the override ends
  // before that object does.
  platform::ScopedEnvOverride use(&fault);
  platform::OsFacts kernel = platform::defaultEnv().osFacts();
  kernel.bitness = 64;
  kernel.architecture = 1;
  fault.setOsFacts(kernel);
  EXPECT_EQ(ask(), "<output>" + sandbox().path(kConfig) + "</output>");
  // Nothing but the architecture changes between the two questions, so it alone moves the answer
  // to the other folder.
  kernel.architecture = 2;
  fault.setOsFacts(kernel);
  EXPECT_EQ(ask(), "<output>" + sandbox().path(arm64Config) + "</output>");
}

TEST_F(ConfigPathCommandTest, AMissingOrTamperedConfigurationHasNoPath) {
  // An understood request without a usable configuration answers an empty pair of tags, which is
  // not the "<output/>" of a refused body.
  EXPECT_EQ(ask(), "<output></output>");
  EXPECT_TRUE(log_.contains(10, "TavConfig is not Present"));
  writeSignedConfig("<TavConfig><a>1</a></TavConfig>");
  // The new content has the same length as the signed one, "1" having become "2", so the recorded
  // size still fits and the digest has to catch the change.
  sandbox().writeFile(kConfig, "<TavConfig><a>2</a></TavConfig>");
  EXPECT_EQ(ask(), "<output></output>");
}

// A product folder that cannot be obtained (here: an ARM64 machine reporting a 32-bit
// system, which has no 64-bit folder) answers as a missing configuration.
TEST_F(ConfigPathCommandTest, WithoutAProductFolderNothingIsLookedAt) {
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  platform::OsFacts kernel = platform::defaultEnv().osFacts();
  kernel.bitness = 32;
  kernel.architecture = 2;  // ARM64 asks for the 64-bit folder, which a 32-bit system lacks
  fault.setOsFacts(kernel);
  EXPECT_EQ(ask(), "<output></output>");
  EXPECT_TRUE(log_.contains(10, "TavConfig is not Present"));
}

TEST_F(ConfigPathCommandTest, MarkupInThePathIsEscaped) {
  // Moves the machine root to a folder whose name holds two characters that XML reserves.
  sandbox().setEnv("BRUME_SYSROOT", sandbox().path("a&b<c"));
  // On disk the name is used as it is; the escaping belongs to the answer alone.
  const std::string config = "a&b<c/opt/Varnell/Varnell Quillane/TavConfig.xml";
  const std::string content = "<TavConfig/>";
  sandbox().writeFile(config, content);
  sandbox().writeFile("a&b<c/opt/Varnell/Varnell Quillane/TavConfig.sig",
                      signatureDocument(std::to_string(content.size()),
                                        signWithRecovery(testPublisher(), md5Of(content))));
  // The registry stand-in moves with the machine root.
  sandbox().writeFile(
      "a&b<c/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Varnell/Brume/"
      "ConfigSigningKey",
      testPublisher().publicBase64);
  const std::string root = sandbox().root();
  // Just the part of the path added here is written escaped: "a&b<c" must come out as
  // "a&amp;b&lt;c", or the answer would not parse as XML.
  EXPECT_EQ(ask(), "<output>" + root +
                       "/a&amp;b&lt;c/opt/Varnell/Varnell Quillane/TavConfig.xml</output>");
}

}  // namespace
}  // namespace prefstest
