// Lookups by the value of an attribute without a query: the children an XMLParser finds,
// and the one value read from a document file.
#include "xml/document_value_reader.h"

#include <cstdarg>

#include "brumeutils/log_levels.h"
#include "brumeutils/utility_log_sink.h"
#include "brumeutils/wide_format.h"
#include "platform/fault_injection_env.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

// The texts of the lines sent to the utility log sink while it lives.
std::vector<std::string> g_utilityLines;

void captureLine(int, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                 const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  g_utilityLines.push_back(u8(brume::formatWideV(format, args)));
  va_end(args);
}

class CapturedUtilityLines {
 public:
  CapturedUtilityLines() {
    g_utilityLines.clear();
    brume::setHostLogFunction(&captureLine);
  }
  ~CapturedUtilityLines() { brume::setHostLogFunction(nullptr); }
  const std::vector<std::string>& texts() const { return g_utilityLines; }
};

const char kDocument[] =
    "<prefs><property key=\"a\">first</property><property>keyless</property>"
    "<other key=\"a\">not a property</other><property key=\"a\">x<![CDATA[<y>]]>z</property>"
    "<group><property key=\"b\">nested</property></group><property key=\"c\"/></prefs>";

TEST_F(XmlParserTest, ChildrenAreFoundByTheirAttributeInOnePass) {
  load(kDocument);
  brume::XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  struct Case {
    const char* value;
    std::vector<std::string> texts;
  } cases[] = {{"a", {"first", "x<y>z"}}, {"", {"keyless"}}, {"b", {}}, {"c", {""}}, {"A", {}}};
  for (const Case& c : cases) {
    const brume::XmlNodeList list =
        parser_.getChildElementsByAttribute(root, "property", "key", c.value);
    std::vector<std::string> texts;
    for (long i = 0; i < list.size(); ++i) {
      NativeString text;
      ASSERT_TRUE(parser_.getTextOfNode(list.at(i), text));
      texts.push_back(u8(text));
    }
    EXPECT_EQ(texts, c.texts) << c.value;
  }
  EXPECT_FALSE(parser_.getChildElementsByAttribute(brume::XmlNode(), "property", "key", "a"));
}

class DocumentValueReaderTest : public XmlParserTest {
 protected:
  // The text read for |key| from the file "doc.xml", or "<none>"; the status in |status|.
  std::string read(const std::string& key, brume::XmlFileStatus* status = nullptr) {
    NativeString text = u"<none>";
    bool found = false;
    const brume::XmlFileStatus loaded = brume::readLastChildText(
        nativePath("doc.xml"), {"prefs", "property", "key", key}, text, found);
    if (status != nullptr) *status = loaded;
    EXPECT_EQ(found, u8(text) != "<none>") << key;
    return u8(text);
  }
};

TEST_F(DocumentValueReaderTest, TheLastChildOfTheRootWithTheValueAnswers) {
  sandbox().writeFile("doc.xml", kDocument);
  EXPECT_EQ(read("a"), "x<y>z");
  EXPECT_EQ(read(""), "keyless");
  EXPECT_EQ(read("b"), "<none>");  // not a child of the root
  EXPECT_EQ(read("c"), "");
  sandbox().writeFile("doc.xml", "<other><property key=\"a\">v</property></other>");
  EXPECT_EQ(read("a"), "<none>");  // another root holds none
}

// What cannot be read is told, and logged, as loadXMLFile tells and logs it.
TEST_F(DocumentValueReaderTest, FilesThatCannotBeReadAnswerAsLoadXMLFileDoes) {
  testsupport::Sandbox& box = sandbox();
  CapturedUtilityLines lines;
  brume::XmlFileStatus status;
  EXPECT_EQ(read("a", &status), "<none>");
  EXPECT_EQ(status, brume::XmlFileStatus::kMissing);
  EXPECT_TRUE(lines.texts().empty());

  box.writeFile("doc.xml", "<prefs><property key=\"a\">v</prop");
  EXPECT_EQ(read("a", &status), "<none>");
  EXPECT_EQ(status, brume::XmlFileStatus::kUnparsable);
  EXPECT_EQ(lines.texts(), std::vector<std::string>{"Failed to load xml " + box.path("doc.xml") +
                                                    ". system error:0"});

  box.writeFile("doc.xml", kDocument);
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.failAlways(platform::FaultInjectionEnv::Op::kReadFile, platform::ErrorKind::kIoError);
  EXPECT_EQ(read("a", &status), "<none>");
  EXPECT_EQ(status, brume::XmlFileStatus::kUnreadable);
  EXPECT_EQ(lines.texts().back(),
            "Failed to load xml " + box.path("doc.xml") + ". system error:" +
                std::to_string(platform::errorCodeFor(platform::ErrorKind::kIoError)));
}

}  // namespace
}  // namespace xmltest
