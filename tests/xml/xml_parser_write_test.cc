// Saving: the bytes written, and that a failed save never leaves a half-written document.
#include <string>
#include <vector>

#include "brumeutils/log_levels.h"
#include "platform/env.h"
#include "platform/fault_injection_env.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

using brume::kLogError;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

// Saves a changed document through the parser and compares the bytes on disk, the folder's listing
// and the logged entries with what is expected. The XmlWriteTest fixture puts kOld on disk, loads
// it and edits only the copy in memory, so the file says "old" while the parser says "new" until a
// write succeeds. That difference lets the failure test tell an untouched file from a replaced
// one. The last test uses the plain parser fixture, since it saves to a file that does not exist
// yet.
constexpr char kOld[] = "<prefs><property key=\"a\">old</property></prefs>";

class XmlWriteTest : public XmlParserTest {
 protected:
  void SetUp() override {
    sandbox().makeDirectories("Brume");
    sandbox().writeFile("Brume/A.default.prefs", kOld);
    path_ = sandbox().path("Brume/A.default.prefs");
    // A fatal failure in SetUp() makes gtest skip the test body, so no test runs on a parser
    // without a document.
    ASSERT_TRUE(parser_.initWithXMLPath(u16(path_)));
    ASSERT_TRUE(parser_.setValueForXQuery(u"//property", u"new"));
  }
  // Returns every name in the folder, so a temporary file left behind by a save shows up as an
  // extra entry.
  std::vector<std::string> folderEntries() {
    std::vector<std::string> names;
    EXPECT_TRUE(platform::env().listDirectory(sandbox().path("Brume"), &names));
    return names;
  }
  std::string writeFailedMessage() const {
    return "Caught exception while writing xml data to a file at path :" + path_;
  }
  std::string path_;
};

// The declared UTF-16 has no effect on the output, which is UTF-8. Whitespace between elements is
// dropped, but the space and tab inside the property's text stay, and ">" is written as "&gt;", so
// the text cannot contain a bare "]]>".
TEST_F(XmlWriteTest, WritesUtf8WithoutDeclarationOrFormatting) {
  load(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!--head-->\n<prefs>\n  <property "
      "key=\"\xC3\xA9\">\xE2\x82\xAC \t&lt;]]&gt;</property>\n</prefs>");
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(
      sandbox().readFile("Brume/A.default.prefs"),
      "<!--head--><prefs><property key=\"\xC3\xA9\">\xE2\x82\xAC \t&lt;]]&gt;</property></prefs>");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

// What is written reads back as the same texts, whatever characters they hold.
TEST_F(XmlWriteTest, ValuesRoundTrip) {
  // The value of three spaces matters because whitespace between elements is dropped on loading,
  // while the text of a leaf element must keep it.
  const NativeString kValues[] = {u"plain",     u"  spaced  ", u"   ", u"line\nbreak",
                                  u"tab\there", u"<&>\"'",     u"]]>", u"\u00E9\u20AC\U0001F600",
                                  u"a\r\nb",    u"a\rb",       u"\r",  u"\r\n\r"};
  for (const NativeString& value : kValues) {
    ASSERT_TRUE(parser_.setValueForXQuery(u"//property", value));
    // The attribute gets the same value because XML readers treat attributes differently: a raw
    // tab or line end there is read as a space.
    ASSERT_TRUE(parser_.addAttributeToNode(parser_.getNodeForXQuery(u"//property"), u"key", value));
    ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
    // A second parser reads the file, so the value compared comes from disk and not from the
    // memory of the one that wrote it.
    brume::XMLParser reader;
    ASSERT_TRUE(reader.initWithXMLPath(u16(path_))) << u8(value);
    const brume::XmlNode node = reader.getNodeForXQuery(u"//property");
    NativeString read;
    ASSERT_TRUE(reader.getTextOfNode(node, read));
    // Every XML reader turns a written line end into "\n"; a CR is written as a reference.
    EXPECT_EQ(read, value) << u8(value);
    EXPECT_EQ(reader.getAttrsMapOfNode(node)[u"key"], value) << u8(value);
  }
}

// A save that fails, before the rename or in the folder sync after it, is logged once and
// leaves no temporary file; the atomic writer's own tests cover each of its steps.
TEST_F(XmlWriteTest, AFailedSaveIsLoggedOnce) {
  const std::string kNew = "<prefs><property key=\"a\">new</property></prefs>";
  struct Case {
    const char* name;
    void (*plant)(platform::FaultInjectionEnv& fault, const std::string& folder);
    std::string left;  // what the file holds afterwards
  };
  const Case cases[] = {
      {"no space",
       [](platform::FaultInjectionEnv& fault, const std::string&) {
         fault.failAlways(Op::kAppend, ErrorKind::kNoSpace);
       },
       kOld},
      {"rename refused",
       [](platform::FaultInjectionEnv& fault, const std::string&) {
         fault.failAlways(Op::kRename, ErrorKind::kAccessDenied);
       },
       kOld},
      {"read-only",
       [](platform::FaultInjectionEnv& fault, const std::string&) {
         fault.reportReadOnly("A.default.prefs");
       },
       kOld},
      {"folder sync",
       [](platform::FaultInjectionEnv& fault, const std::string& folder) {
         // The sync comes after the rename, so the new bytes are already in place although the
         // save reports failure; this is the one case that leaves kNew.
         fault.failAlways(Op::kSyncDirectory, ErrorKind::kIoError, folder);
       },
       kNew},
  };
  for (const Case& c : cases) {
    // Restored before the fault environment is installed, so the planted fault cannot affect this
    // setup.
    sandbox().writeFile("Brume/A.default.prefs", kOld);
    platform::FaultInjectionEnv fault(&testsupport::baseEnv());
    // Declared after the fault environment and so destroyed before it at the end of each round;
    // the override never outlives the object it points to.
    platform::ScopedEnvOverride use(&fault);
    c.plant(fault, sandbox().path("Brume"));
    // Exactly one entry is expected below, so those of the previous case must go first.
    sink_.entries.clear();
    EXPECT_FALSE(parser_.writeXMLToFile(u16(path_))) << c.name;
    EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"), c.left) << c.name;
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"}) << c.name;
    // Fatal, because the next lines index entries[0], which an empty list does not have.
    ASSERT_EQ(sink_.entries.size(), 1u) << c.name << "\n" << sink_.dump();
    EXPECT_EQ(sink_.entries[0].level, kLogError) << c.name;
    EXPECT_EQ(sink_.entries[0].text, writeFailedMessage()) << c.name;
  }
  // With the faults gone the same parser writes.
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"), kNew);
}

// Each CR becomes "&#13;" and each LF stays raw, so "\r\n" is written as "&#13;" followed by a
// line end. A raw CR would be read back as "\n".
TEST_F(XmlWriteTest, TheCarriageReturnOfATextIsWrittenAsAReference) {
  ASSERT_TRUE(parser_.setValueForXQuery(u"//property", u"a\rb\r\nc"));
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"),
            "<prefs><property key=\"a\">a&#13;b&#13;\nc</property></prefs>");
}

// Saving does not create the parent folder, and the message names the path passed to this call,
// not the one the document was loaded from.
TEST_F(XmlWriteTest, MissingFolderFails) {
  const std::string path = sandbox().path("absent/A.default.prefs");
  EXPECT_FALSE(parser_.writeXMLToFile(u16(path)));
  EXPECT_FALSE(sandbox().exists("absent"));
  EXPECT_TRUE(sink_.contains(kLogError,
                             "Caught exception while writing xml data to a file at path :" + path))
      << sink_.dump();
}

TEST_F(XmlParserTest, CreatesANewFile) {
  load("<prefs></prefs>");
  ASSERT_TRUE(parser_.writeXMLToFile(nativePath("new.prefs")));
  EXPECT_EQ(sandbox().readFile("new.prefs"), "<prefs/>");
}

}  // namespace
}  // namespace xmltest
