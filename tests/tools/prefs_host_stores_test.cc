// prefs-host list, export and import, run as built programs in the test's sandbox: list
// names what is kept and never a value; export and import carry the plain values of an
// application out and back through the extension; a file that is not an export is refused
// with what is wrong in it, and nothing is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/sandbox.h"
#include "support/table_rows.h"
#include "tool_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using tooltest::ToolRun;

// Each call of host() is a separate run of the program, so what one step leaves for the next lives
// in the sandbox's files. Tests set up state through store(), or by writing a document by hand
// where the extension would not produce it, then compare output and exit status. The statuses kept
// apart here are 2 for a mistaken command line, 5 for an import file refused before a key is sent,
// and 1 for a run that did part of its work.
class PrefsHostStoresTest : public testsupport::SandboxTest {
 protected:
  // prefs-host without its host log lines.
  ToolRun host(std::vector<std::string> args) {
    // The option goes in front of the command, as a host option. Several tests compare standard
    // error exactly, which a log line would upset. args is a copy, so the caller's list stays as
    // it was.
    args.insert(args.begin(), "--log-level=70");
    return tooltest::runTool(sandbox(), "prefs-host", args);
  }
  // An ASSERT needs a function returning void, and a failing one leaves only this helper: the test
  // is marked failed but goes on with its next line.
  void store(const std::vector<std::string>& args) {
    const ToolRun run = host(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.out, "Success\n");
  }
  // The absolute path of the file the round trip test writes under the sandbox-relative name
  // tmp/export.json; the two spellings must stay in step.
  std::string exportFile() { return sandbox().path("tmp/export.json"); }
  // Writes |text| where the import reads it from.
  std::string importFile(const std::string& text) {
    // The name is fixed, so a second call in one test replaces the text of the first.
    sandbox().writeFile("tmp/import.json", text);
    return sandbox().path("tmp/import.json");
  }
  // Relative to the sandbox root and ending in a slash: a file name is appended and the result
  // goes to sandbox().writeFile() or readFile(), not to a program.
  std::string documents() { return "data/Varnell/Brume/"; }
};

// The values below, none of which may appear in what list prints.
constexpr const char* kValues[] = {"VALUE-blue", "VALUE-ann", "VALUE-secret", "VALUE-pin"};

// Compares whole outputs, so the order counts too: a global scope before the person's of the same
// application, and plain keys before encrypted ones.
TEST_F(PrefsHostStoresTest, ListNamesEveryScopeAndKeyAndNeverAValue) {
  // The four listed values cover the combinations of global or person with plain or encrypted, so
  // that a leak from any one of them shows up below.
  store({"set", "Notes", "colour", kValues[0], "--global"});
  store({"set", "Notes", "name", kValues[1], "--person", "G1"});
  store({"set", "Notes", "token", kValues[2], "--global", "--encrypted"});
  store({"set", "Notes", "pin", kValues[3], "--person", "G1", "--encrypted"});
  // A second application, with a dot in its name and a space in its key, shows that the filter by
  // application leaves others out and that such names are printed unchanged.
  store({"set", "com.example.app", "a key", "VALUE-x", "--global"});

  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  // The rows go from no filter to application and scope, person alone, application alone, and
  // JSON. With --person=G1 the global scopes of both applications disappear. An application with
  // nothing kept gives an empty scopes array in JSON, still with status 0.
  const Case cases[] = {
      {{"list"},
       "Notes\tglobal\n  colour\n  token\tencrypted\nNotes\tperson\tG1\n  name\n  pin\tencrypted\n"
       "com.example.app\tglobal\n  a key\n"},
      {{"list", "Notes", "--global"}, "Notes\tglobal\n  colour\n  token\tencrypted\n"},
      {{"list", "--person=G1"}, "Notes\tperson\tG1\n  name\n  pin\tencrypted\n"},
      {{"list", "com.example.app"}, "com.example.app\tglobal\n  a key\n"},
      {{"list", "Notes", "--json"},
       "{\"scopes\":[{\"application\":\"Notes\",\"scope\":\"global\",\"document\":\"read\","
       "\"keys\":[\"colour\"],\"encrypted\":[\"token\"]},{\"application\":\"Notes\",\"scope\":"
       "\"person\",\"person\":\"G1\",\"document\":\"read\",\"keys\":[\"name\"],\"encrypted\":"
       "[\"pin\"]}]}\n"},
      {{"list", "Other", "--json"}, "{\"scopes\":[]}\n"},
  };
  for (const Case& c : cases) {
    // Rows are told apart by their second argument where there is one, since the first is "list"
    // in each.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    const ToolRun run = host(c.args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Standard error is searched as well, which the comparison of run.out above does not cover.
    for (const char* value : kValues) {
      EXPECT_THAT(run.out + run.err, Not(HasSubstr(value)));
    }
  }
  // Without --json the empty result is explained on standard error, so a reader is not left with a
  // blank answer.
  EXPECT_EQ(host({"list", "Other"}).err, "prefs-host list: nothing is kept for Other\n");
}

// Names are shown as they are stored, but none can break a line or the JSON: a control
// character or a lone surrogate of a key written into a document by hand is escaped; a
// damaged document is named as such.
TEST_F(PrefsHostStoresTest, ListEscapesOddKeysAndNamesDamagedDocuments) {
  // The file name carries the scope: Odd.default.prefs is the global document of Odd, and
  // Odd.G2.prefs that of person G2. The tab key stands in it twice and must be listed once.
  sandbox().writeFile(documents() + "Odd.default.prefs",
                      "<prefs><property key=\"tab&#9;key\">v</property>"
                      "<property key=\"half&#xD800;\">v</property>"
                      "<property key=\"tab&#9;key\">w</property></prefs>");
  // Cut off inside an attribute, so it cannot be parsed; the scope must still be listed, because
  // its name comes from the file name.
  sandbox().writeFile(documents() + "Odd.G2.prefs", "<prefs><property key=");
  const ToolRun text = host({"list", "Odd"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out,
            "Odd\tglobal\n  tab\\x09key\n  half\\ud800\n"
            "Odd\tperson\tG2\tdamaged document: its keys cannot be read\n");
  const ToolRun json = host({"list", "Odd", "--json"});
  // In JSON the damage is told by the document member, "damaged" instead of "read"; keys is then
  // empty because nothing could be read, not because the scope holds nothing.
  EXPECT_EQ(json.out,
            "{\"scopes\":[{\"application\":\"Odd\",\"scope\":\"global\",\"document\":\"read\","
            "\"keys\":[\"tab\\tkey\",\"half\\ud800\"],\"encrypted\":[]},{\"application\":\"Odd\","
            "\"scope\":\"person\",\"person\":\"G2\",\"document\":\"damaged\",\"keys\":[],"
            "\"encrypted\":[]}]}\n");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};
// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// UsageCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const UsageCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class PrefsHostStoresUsageTest : public PrefsHostStoresTest,
                                 public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PrefsHostStoresUsageTest, AMistakeIsOneLineAndExitsTwo) {
  const ToolRun run = host(GetParam().args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("(see prefs-host --help)\n"));
  // The hint looked for above ends in a newline itself, so a count of one means that no other line
  // comes before it.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// These are mistakes visible in the arguments alone: scopes that exclude each other, an empty
// name, a flag given a value, an option the command does not take. An import file that is missing
// or malformed is a different failure, with status 5. ListAfterHostPerson puts --person before the
// command, where list must not silently accept it.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, PrefsHostStoresUsageTest,
    ::testing::Values(UsageCase{"ListPersonAndGlobal", {"list", "--person", "G", "--global"}},
                      UsageCase{"ListTwoApps", {"list", "a", "b"}},
                      UsageCase{"ListEmptyPerson", {"list", "--person="}},
                      UsageCase{"ListJsonWithValue", {"list", "--json=yes"}},
                      UsageCase{"ListUnknownOption", {"list", "--all"}},
                      UsageCase{"ListAfterHostPerson", {"--person=G", "list"}},
                      UsageCase{"ExportNoApp", {"export"}},
                      UsageCase{"ExportEmptyApp", {"export", ""}},
                      UsageCase{"ExportJson", {"export", "a", "--json"}},
                      UsageCase{"ExportPersonAndGlobal", {"export", "a", "--global", "--person=G"}},
                      UsageCase{"ImportNoFile", {"import"}},
                      UsageCase{"ImportOption", {"import", "--force"}}),
    testsupport::kRowName);

// --global, or --person=GUID for a non-null |person|.
std::string scopeOption(const char* person) {
  // One argument either way, so that callers can put it in a braced list: null gives --global,
  // "G1" gives --person=G1.
  return person == nullptr ? "--global" : std::string("--person=") + person;
}

// What export wrote, import writes back: the same values in every scope, read back by the
// extension as they were, and the next export the same file byte for byte. Encrypted
// values stay where they are, counted and never written out.
TEST_F(PrefsHostStoresTest, ExportClearImportGivesBackTheSameValues) {
  struct Value {
    const char* key;
    const char* value;   // as the extension answers it
    const char* person;  // null: global
  };
  // Values that a careless step would change: characters special to XML and JSON, line ends, a
  // word the extension itself uses as an answer, a key and a value that look like options, and
  // UTF-8 of two, three and four bytes, the last needing a surrogate pair in UTF-16. The key name
  // belongs to both G1 and G2 with different values, which catches scopes being mixed up.
  const Value values[] = {
      {"colour", "blue", nullptr},
      {"markup", "a\"b<c>&'d", nullptr},
      {"lines", "one\r\ntwo\tthree\\", nullptr},
      {"word", "Failure", nullptr},
      {"--dashes", "--value", nullptr},
      {"unicode", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", nullptr},
      {"name", "Ann", "G1"},
      {"name", "Bo", "G2"},
  };
  // A CR reaches the document only as a reference, as a host sends it.
  const ToolRun cr = host({"send", "SetValue",
                           "<tavprefs><appID>Notes</appID><key>lines</key><value>one&#13;\ntwo\t"
                           "three\\</value><global>true</global></tavprefs>"});
  // This is the first key stored, which is why lines comes ahead of colour in the import's answers
  // below.
  ASSERT_EQ(cr.out, "Success\n");
  for (const Value& v : values) {
    if (std::string(v.key) == "lines") continue;
    // The "--" ends the options; without it the key --dashes and the value --value would be read
    // as options.
    store({"set", scopeOption(v.person), "--", "Notes", v.key, v.value});
  }
  // Two entries the export must not carry: an encrypted value of the same application, and below
  // it a plain value of another one.
  store({"set", "Notes", "token", "VALUE-secret", "--global", "--encrypted"});
  store({"set", "Other", "colour", "red", "--global"});

  const ToolRun exported = host({"export", "Notes"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_THAT(exported.err, HasSubstr("1 encrypted value left out"));
  EXPECT_THAT(exported.out, Not(HasSubstr("VALUE-secret")));
  // Not even the name of the encrypted key is exported; only the count on standard error tells of
  // it.
  EXPECT_THAT(exported.out, Not(HasSubstr("token")));
  EXPECT_THAT(exported.out, Not(HasSubstr("red")));
  EXPECT_THAT(exported.out, HasSubstr("\"lines\": \"one\\r\\ntwo\\tthree\\\\\""));
  sandbox().writeFile("tmp/export.json", exported.out);

  for (const Value& v : values) {
    // Only the plain values are cleared. The encrypted token stays, to show later that the import
    // leaves it alone.
    ASSERT_EQ(host({"clear", scopeOption(v.person), "--", "Notes", v.key}).exitCode, 0);
  }
  // Proves that the values read back later come from the import. The emptied documents are still
  // listed as scopes with no keys, and token is still there.
  ASSERT_EQ(host({"list", "Notes", "--json"}).out,
            "{\"scopes\":[{\"application\":\"Notes\",\"scope\":\"global\",\"document\":\"read\","
            "\"keys\":[],\"encrypted\":[\"token\"]},{\"application\":\"Notes\",\"scope\":"
            "\"person\",\"person\":\"G1\",\"document\":\"read\",\"keys\":[],\"encrypted\":[]},"
            "{\"application\":\"Notes\",\"scope\":\"person\",\"person\":\"G2\",\"document\":"
            "\"read\",\"keys\":[],\"encrypted\":[]}]}\n");

  const ToolRun imported = host({"import", exportFile()});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  // One line for each key, its scope first, in the order in which the values were first stored:
  // the global ones, then G1, then G2.
  EXPECT_EQ(imported.out,
            "global\tlines\tSuccess\nglobal\tcolour\tSuccess\nglobal\tmarkup\tSuccess\n"
            "global\tword\tSuccess\nglobal\t--dashes\tSuccess\nglobal\tunicode\tSuccess\n"
            "person\tG1\tname\tSuccess\nperson\tG2\tname\tSuccess\n");
  for (const Value& v : values) {
    SCOPED_TRACE(v.key);
    const ToolRun read = host({"get", scopeOption(v.person), "--", "Notes", v.key});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    // get adds one newline to the value, so the line end inside "one\r\ntwo" must come back with
    // its CR and without any other change.
    EXPECT_EQ(read.out, std::string(v.value) + "\n");
  }
  EXPECT_EQ(host({"get", "Notes", "token", "--global", "--encrypted"}).out, "VALUE-secret\n");
  // Equal bytes mean that the order of scopes and keys survived as well as the values.
  EXPECT_EQ(host({"export", "Notes"}).out, exported.out);
}

// Each key is answered on its own: one the extension refuses (an empty value, a lone
// surrogate, which it never stores) fails the run, the others are written all the same.
TEST_F(PrefsHostStoresTest, ImportAnswersEveryKeyAndFailsWhenOneFails) {
  const std::string file = importFile(
      "{\"format\":\"prefs-host export\",\"version\":1,\"application\":\"Notes\",\"scopes\":["
      "{\"scope\":\"global\",\"values\":{\"a\":\"1\",\"empty\":\"\",\"half\":\"x\\ud800\","
      "\"b\":\"2\"}}]}");
  const ToolRun run = host({"import", file});
  EXPECT_EQ(run.exitCode, 1);
  // The key b follows both refused keys, so its Success shows that the run did not stop at the
  // first failure. The status is 1, not 5, because something was written.
  EXPECT_EQ(run.out,
            "global\ta\tSuccess\nglobal\tempty\tFailure\nglobal\thalf\tFailure\n"
            "global\tb\tSuccess\n");
  EXPECT_EQ(host({"get", "Notes", "b", "--global"}).out, "2\n");
}

// A key the extension cannot read is named and left out, and the export fails, so that no
// one takes the file for all there was.
TEST_F(PrefsHostStoresTest, ExportNamesWhatItCannotCarry) {
  sandbox().writeFile(documents() + "Odd.default.prefs",
                      "<prefs><property key=\"ok\">v</property>"
                      "<property key=\"half&#xD800;\">w</property></prefs>");
  const ToolRun run = host({"export", "Odd", "--global"});
  // The status is 1 although a usable file with the key ok was printed: a script that checks the
  // status learns that it is incomplete.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.out, HasSubstr("\"values\": {\n        \"ok\": \"v\"\n      }"));
  // The key is named in the same escaped form as list uses, since a lone surrogate has no valid
  // UTF-8.
  EXPECT_THAT(run.err, HasSubstr("prefs-host export: global key half\\ud800 left out"));
}

struct MalformedCase {
  const char* name;
  const char* text;
  const char* error;  // what the message says after the file's name
};
void PrintTo(const MalformedCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class PrefsHostMalformedImportTest : public PrefsHostStoresTest,
                                     public ::testing::WithParamInterface<MalformedCase> {};

// Refused whole, with where and what, and exit status 5: nothing is sent, so no document
// or folder is made.
TEST_P(PrefsHostMalformedImportTest, IsRefusedWithWhatIsWrongAndNothingWritten) {
  const std::string file = importFile(GetParam().text);
  const ToolRun run = host({"import", file});
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.out, "");
  // The whole message is compared, so a change of wording or a position off by one fails the row.
  EXPECT_EQ(run.err,
            "prefs-host import: " + file + ": " + GetParam().error + "; nothing was written\n");
#ifndef _WIN32
  // documents() lies below this folder, so a single key stored before the refusal would have made
  // it.
  EXPECT_FALSE(sandbox().exists("data/Varnell"));
#endif
}

// A macro, because adjacent string literals are joined at compile time, which a constant pointer
// would not allow. It is 60 characters long, so a "scopes" name that follows starts at column 61
// and its value at column 70; changing it shifts the columns expected below.
#define HEAD "{\"format\":\"prefs-host export\",\"version\":1,\"application\":\"A\","
INSTANTIATE_TEST_SUITE_P(
    Files, PrefsHostMalformedImportTest,
    ::testing::Values(
        MalformedCase{"Empty", "", "line 1, column 1: the text ends where a value is expected"},
        MalformedCase{"NotJson", "format=1",
                      "line 1, column 1: not a JSON value (a string, number, object, array, "
                      "true, false or null)"},
        MalformedCase{"TrailingComma", HEAD "\"scopes\":[],}",
                      "line 1, column 73: expected a member name in double quotes"},
        MalformedCase{"TextAfter", HEAD "\"scopes\":[]} {}",
                      "line 1, column 74: text after the end of the JSON value"},
        MalformedCase{"NotUtf8",
                      HEAD "\"scopes\":[{\"scope\":\"global\",\"values\":{\"k\":\"\xff\"}}]}",
                      "line 1, column 104: the text is not UTF-8 here"},
        MalformedCase{"RawLineEnd", "{\"a\n\":1}",
                      "line 1, column 4: a control character in a string must be escaped"},
        MalformedCase{"UnknownEscape", "{\"a\\x\":1}",
                      "line 1, column 4: unknown escape in a string (\\\", \\\\, \\/, \\b, \\f, "
                      "\\n, \\r, \\t, \\uXXXX)"},
        MalformedCase{"ShortUnicodeEscape", "[\"\\u12\"]",
                      "line 1, column 7: \\u needs four hexadecimal digits"},
        MalformedCase{"Unclosed", "{\n  \"format\": \"prefs",
                      "line 2, column 19: a string is not closed"},
        MalformedCase{"TooDeep",
                      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
                      "line 1, column 65: nested deeper than 64 levels"},
        MalformedCase{"NotAnObject", "[]",
                      "line 1, column 1: the file must be an object, not an array"},
        MalformedCase{"WrongFormat",
                      "{\"format\":\"other\",\"version\":1,\"application\":\"A\","
                      "\"scopes\":[]}",
                      "line 1, column 11: format must be \"prefs-host export\", not \"other\""},
        MalformedCase{"LaterVersion",
                      "{\"format\":\"prefs-host export\",\"version\":2,"
                      "\"application\":\"A\",\"scopes\":[]}",
                      "line 1, column 41: version must be 1 (the only version this prefs-host "
                      "reads)"},
        MalformedCase{"NoApplication",
                      "{\"format\":\"prefs-host export\",\"version\":1,"
                      "\"scopes\":[]}",
                      "line 1, column 1: the file lacks the member \"application\""},
        MalformedCase{"EmptyApplication",
                      "{\"format\":\"prefs-host export\",\"version\":1,"
                      "\"application\":\"\",\"scopes\":[]}",
                      "line 1, column 57: application must not be empty"},
        MalformedCase{"UnknownMember", HEAD "\"scopes\":[],\"extra\":0}",
                      "line 1, column 81: the file has an unknown member \"extra\""},
        MalformedCase{"ScopesNotArray", HEAD "\"scopes\":{}}",
                      "line 1, column 70: scopes must be an array, not an object"},
        MalformedCase{"UnknownScope", HEAD "\"scopes\":[{\"scope\":\"team\",\"values\":{}}]}",
                      "line 1, column 80: scopes[0].scope must be \"global\" or \"person\", not "
                      "\"team\""},
        MalformedCase{"PersonWithoutGuid",
                      HEAD "\"scopes\":[{\"scope\":\"person\",\"values\":{}}]}",
                      "line 1, column 71: scopes[0] is a person's and lacks the member "
                      "\"person\""},
        MalformedCase{"GlobalWithPerson",
                      HEAD "\"scopes\":[{\"scope\":\"global\",\"person\":\"G\",\"values\":{}}]}",
                      "line 1, column 98: scopes[0] is global and names no person"},
        MalformedCase{"ValueNotString",
                      HEAD "\"scopes\":[{\"scope\":\"global\",\"values\":{\"k\":1}}]}",
                      "line 1, column 103: scopes[0].values[\"k\"] must be a string, not a number"},
        MalformedCase{"KeyTwice",
                      HEAD
                      "\"scopes\":[{\"scope\":\"global\",\"values\":{\"k\":\"1\",\"k\":\"2\"}}]}",
                      "line 1, column 107: the member \"k\" is given twice in one object"},
        MalformedCase{"ScopeTwice",
                      HEAD "\"scopes\":[{\"scope\":\"global\",\"values\":{\"k\":\"1\"}},"
                           "{\"scope\":\"global\",\"values\":{}}]}",
                      "line 1, column 109: scopes[1] repeats the global scope"},
        MalformedCase{"NegativeCount",
                      HEAD
                      "\"scopes\":[{\"scope\":\"global\",\"values\":{},\"encryptedLeftOut\":-1}]}",
                      "line 1, column 120: scopes[0].encryptedLeftOut must be a count (0, 1, 2, "
                      "...)"}),
    testsupport::kRowName);
#undef HEAD

// What could be read is listed, and the run fails with a warning saying what could not.
TEST_F(PrefsHostStoresTest, AVaultThatCannotBeReadFailsTheList) {
  store({"set", "Notes", "colour", "blue", "--global"});
  // The bytes lack the header of an SQLite database, so opening the vault cannot succeed. The
  // plain value stored above is in a document of its own and remains readable.
  sandbox().writeFile(documents() + "ksm.db", std::string(4096, 'x'));
  const ToolRun run = host({"list"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "Notes\tglobal\n  colour\n");
  EXPECT_THAT(run.err, HasSubstr("prefs-host list: warning: the vault cannot be read: "));
  // Listing must leave the damaged vault as it found it, neither repaired nor replaced by an empty
  // one.
  EXPECT_EQ(sandbox().readFile(documents() + "ksm.db"), std::string(4096, 'x'));
}

// "-" is standard input, so that an export can be piped into an import.
TEST_F(PrefsHostStoresTest, ImportReadsStandardInput) {
  const std::string input =
      "{\"format\":\"prefs-host export\",\"version\":1,\"application\":\"Notes\",\"scopes\":"
      "[{\"scope\":\"person\",\"person\":\"G1\",\"values\":{\"name\":\"Ann\"}}]}";
  // host() passes arguments only, so the program is started directly here to give it input, and
  // the log option has to be repeated.
  const testsupport::ProgramRun run =
      testsupport::runProgram(sandbox(), std::string(TAVPREFS_BUILD_DIR) + "/bin/prefs-host",
                              {"--log-level=70", "import", "-"}, "import-stdin", &input);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "person\tG1\tname\tSuccess\n");
  EXPECT_EQ(host({"get", "Notes", "name", "--person=G1"}).out, "Ann\n");
}

TEST_F(PrefsHostStoresTest, ImportOfAMissingFileSaysSo) {
  const ToolRun run = host({"import", sandbox().path("tmp/none.json")});
  // The same status and the same closing words as for a malformed file, so a caller can treat both
  // as an import that changed nothing.
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.err, "prefs-host import: " + sandbox().path("tmp/none.json") +
                         ": no such file; nothing was written\n");
}

}  // namespace
