// docs/messages.md cannot drift from the library: every example of it is sent through the
// exports, as prefs-host sends it, and must get the answer the page gives; every host log
// line the page names must be logged by its section's examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "extension_library.h"
#include "message_catalogue.h"

namespace e2e {
namespace {

// Every message a host may send, and the section that answers for names nobody handles.
const char* const kMessages[] = {"GetValue",       "SetValue",      "ClearValue",           "Save",
                                 "ClearPrefCache", "SetPersonGuid", "GetLocalConfigXmlPath"};
constexpr char kUnknownNameSection[] = "A name no handler takes";
constexpr char16_t kMethodNotFound[] = u"MethodNotFound";

std::string levelName(int level) {
  switch (level) {
    case 10:
      return "TRACE";
    case 20:
      return "DEBUG";
    case 30:
      return "INFO";
    case 40:
      return "WARN";
    case 50:
      return "ERROR";
    default:
      return "L" + std::to_string(level);
  }
}

// A recorded line as prefs-host prints it on stderr.
std::string shown(const LogLine& line) {
  std::string text = "[" + levelName(line.level) + "] " + utf8(line.component);
  if (!line.className.empty()) text += " " + utf8(line.className);
  text += ": ";
  if (line.format == kMethodNotFound) text += "MethodNotFound: ";
  return text + utf8(line.text);
}

std::string escapeXml(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '&')
      escaped += "&amp;";
    else if (c == '<')
      escaped += "&lt;";
    else if (c == '>')
      escaped += "&gt;";
    else
      escaped += c;
  }
  return escaped;
}

std::string sendMessage(const std::string& name, const std::string& body) {
  Answer answer;
  send(utf16(name), utf16(body), answer);
  return utf8(answer.value());
}

// One prefs-host process: its start-up document, the person first when asked for.
void runExample(const ExampleRun& run, std::vector<std::string>* logged) {
  SCOPED_TRACE("docs/messages.md:" + std::to_string(run.line));
  const Text startup =
      u"<CommandLineArguments><appletID>prefs-host</appletID><appletVersion>1.0.0"
      u"</appletVersion><appletInstanceID>prefs-host-1</appletInstanceID>"
      u"<appletDIR>/usr/bin</appletDIR><isHighDPI>0</isHighDPI></CommandLineArguments>";
  HostInitRecord record = {};
  record.logCallback = &captureHostLog;
  ASSERT_EQ(extension().initialize(wide(startup), &record), 1);
  if (!run.personGuid.empty()) {
    EXPECT_EQ(sendMessage("SetPersonGuid",
                          "<tavprefs><pguid>" + escapeXml(run.personGuid) + "</pguid></tavprefs>"),
              "Success");
  }
  for (const ExampleMessage& message : run.messages) {
    EXPECT_EQ(sendMessage(message.name, message.body), message.answer)
        << message.name << " " << message.body;
  }
  const Text bye = u"prefs-host exit";
  EXPECT_EQ(extension().finalize(wide(bye)), 1);
  for (const LogLine& line : logLines()) logged->push_back(shown(line));
  clearLog();
}

const CatalogueSection* findSection(const std::string& title) {
  for (const CatalogueSection& section : messageCatalogue().sections) {
    if (section.title == title) return &section;
  }
  return nullptr;
}

std::vector<std::string> sectionsWithExamples() {
  std::vector<std::string> titles;
  for (const CatalogueSection& section : messageCatalogue().sections) {
    if (!section.blocks.empty() || !section.hostLogLines.empty()) titles.push_back(section.title);
  }
  return titles;
}

TEST(MessageCatalogueTest, TheDocumentIsReadAndEveryMessageHasItsExamples) {
  const MessageCatalogue& catalogue = messageCatalogue();
  ASSERT_EQ(catalogue.error, "");
  std::vector<std::string> titles(std::begin(kMessages), std::end(kMessages));
  titles.push_back(kUnknownNameSection);
  for (const std::string& title : titles) {
    const CatalogueSection* section = findSection(title);
    ASSERT_NE(section, nullptr) << "no section '## " << title << "'";
    EXPECT_FALSE(section->hostLogLines.empty()) << title << " names no host log line";
    bool sendsIt = false;
    for (const ExampleBlock& block : section->blocks) {
      for (const ExampleRun& run : block.runs) {
        for (const ExampleMessage& message : run.messages) {
          sendsIt = sendsIt || message.name == title || title == kUnknownNameSection;
        }
      }
    }
    EXPECT_TRUE(sendsIt) << "the section " << title << " has no example sending it";
  }
}

TEST(MessageCatalogueTest, ReadsCommandsAndRefusesWhatItCannotRun) {
  const MessageCatalogue catalogue = parseMessageCatalogue(
      "## A\nHost log: `[INFO] X: y`, not `this`.\n```console\n"
      "$ prefs-host --person 12 send Save '<tavprefs><appID>a b</appID></tavprefs>'\n"
      "Success\n$ prefs-host shell <<'EOF'\nN1 <b/>\nN2\nEOF\none\n\n```\n");
  ASSERT_EQ(catalogue.error, "");
  ASSERT_EQ(catalogue.sections.size(), 1u);
  const CatalogueSection& section = catalogue.sections[0];
  EXPECT_EQ(section.hostLogLines, std::vector<std::string>{"[INFO] X: y"});
  ASSERT_EQ(section.blocks.size(), 1u);
  const std::vector<ExampleRun>& runs = section.blocks[0].runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].line, 4);
  EXPECT_EQ(runs[0].personGuid, "12");
  ASSERT_EQ(runs[0].messages.size(), 1u);
  EXPECT_EQ(runs[0].messages[0].body, "<tavprefs><appID>a b</appID></tavprefs>");
  EXPECT_EQ(runs[0].messages[0].answer, "Success");
  ASSERT_EQ(runs[1].messages.size(), 2u);
  EXPECT_EQ(runs[1].messages[0].body, "<b/>");
  EXPECT_EQ(runs[1].messages[1].name, "N2");
  EXPECT_EQ(runs[1].messages[1].body, "");
  EXPECT_EQ(runs[1].messages[1].answer, "");

  const struct {
    const char* block;
    const char* error;
  } kUnreadable[] = {
      {"$ prefs-host get a b\nx\n", "docs/messages.md:3: only 'send NAME [BODY]'"},
      {"$ prefs-host send Save '<tavprefs/>'\n", "docs/messages.md:3: the answer of 'Save'"},
      {"$ prefs-host send Save 'open\nx\n", "docs/messages.md:3: not a prefs-host command"},
      {"$ prefs-host shell <<'EOF'\nSave <tavprefs/>\n", "docs/messages.md:5: the shell input"},
  };
  for (const auto& c : kUnreadable) {
    const std::string error =
        parseMessageCatalogue(std::string("## A\n```console\n") + c.block + "```\n").error;
    EXPECT_EQ(error.compare(0, std::string(c.error).size(), c.error), 0) << error;
  }
}

class MessageCatalogueExamplesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MessageCatalogueExamplesTest, AnswersAndHostLogAreTheDocuments) {
  const CatalogueSection* section = findSection(GetParam());
  ASSERT_NE(section, nullptr);
  ASSERT_NE(extension().initialize, nullptr);
  std::vector<std::string> logged;
  for (const ExampleBlock& block : section->blocks) {
    // Each block on a machine of its own, with the folder a host's installation makes.
    testsupport::Sandbox machine;
    machine.makeDirectories("data/Varnell/Brume");
    for (const ExampleRun& run : block.runs) runExample(run, &logged);
  }
  for (const std::string& line : section->hostLogLines) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end())
        << "the examples of " << GetParam() << " never log " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Sections, MessageCatalogueExamplesTest,
                         ::testing::ValuesIn(sectionsWithExamples()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace e2e
