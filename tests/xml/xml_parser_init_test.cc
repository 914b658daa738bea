// Loading documents from text and from files, and what a failed load leaves behind.
#include <string>
#include <vector>

#include "brumeutils/log_levels.h"
#include "platform/fault_injection_env.h"
#include "support/logging/host_log_capture.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

using brume::kLogWarn;

TEST_F(XmlParserTest, InitWithXMLStringParsesAndReads) {
  // A new parser holds no document until a load succeeds.
  EXPECT_FALSE(parser_.isInitialized());
  load("<tavprefs><appID>x</appID></tavprefs>");
  EXPECT_TRUE(parser_.isInitialized());
  EXPECT_EQ(text("//tavprefs/appID"), "x");
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

TEST_F(XmlParserTest, MalformedTextFailsSilentlyAndKeepsThePreviousDocument) {
  load("<tavprefs><appID>old</appID></tavprefs>");
  // The rows cover text without any element, elements that are cut off or closed in the wrong
  // order, two elements at the top level, and broken names, attributes, comments and CDATA
  // sections. A blank text and a lone declaration count as malformed because they hold no root
  // element.
  const char* const kMalformed[] = {"",
                                    "   ",
                                    "<",
                                    "<a>",
                                    "<a></b>",
                                    "<a><b></a></b>",
                                    "text only",
                                    "<a/><b/>",
                                    "<?xml version='1.0'?>",
                                    "<a",
                                    "<a b=c/>",
                                    "<!-- open",
                                    "<a></a><b></b>",
                                    "<a><![CDATA[x</a>",
                                    "<1a/>"};
  for (const char* xml : kMalformed) {
    EXPECT_FALSE(parser_.initWithXMLString(u16(xml))) << xml;
    // The old document must still answer after every failure, so a parse may replace it only once
    // it has succeeded.
    EXPECT_EQ(text("//tavprefs/appID"), "old") << xml;
  }
  // Loading from a text reports failure through its result alone, while loading from a path also
  // logs a warning.
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

// What the parser tolerates that a strict one would refuse (docs/xml.md, Leniency).
TEST_F(XmlParserTest, TolerancesAreAsDocumented) {
  struct Case {
    const char* xml;
    const char* query;
    const char* expected;
  };
  // Text around the root is ignored, a bare ampersand stands for itself, the first of two
  // attributes with the same name wins, and a leading byte-order mark is not part of the document.
  const Case cases[] = {
      {"stray<a>x</a>tail", "/a", "x"},
      {"<a>fish & chips</a>", "/a", "fish & chips"},
      {"<a k=\"1\" k=\"2\"/>", "/a/@k", "1"},
      {"\xEF\xBB\xBF<a>bom</a>", "/a", "bom"},
  };
  for (const Case& c : cases) {
    load(c.xml);
    EXPECT_EQ(text(c.query), c.expected) << c.xml;
  }
  // The attribute map has to agree with the query on repeated names. Filling it by plain
  // overwriting would give "2" where the query gives "1".
  load("<a k=\"1\" k=\"2\"/>");
  EXPECT_EQ(parser_.getAttrsMapOfNode(parser_.getNodeForXQuery(u"/a")),
            (brume::XmlMap{{u"k", u"1"}}));
}

TEST_F(XmlParserTest, ASecondSuccessfulParseReplacesTheDocument) {
  load("<tavprefs><appID>old</appID></tavprefs>");
  load("<tavprefs><key>k</key></tavprefs>");
  // Nothing of the first document is merged into the second, so the old query no longer matches.
  EXPECT_EQ(text("//tavprefs/appID"), "<none>");
  EXPECT_EQ(text("//tavprefs/key"), "k");
}

TEST_F(XmlParserTest, DeclarationOfAnotherEncodingInTextIsIgnored) {
  // A text is already decoded: its declaration's encoding does not apply.
  load("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9\xE2\x82\xAC</a>");
  EXPECT_EQ(text("/a"), "\xC3\xA9\xE2\x82\xAC");
}

TEST_F(XmlParserTest, InitWithXMLPathReadsAFile) {
  sandbox().writeFile("doc.xml", "<prefs><property key=\"a\">1</property></prefs>");
  ASSERT_TRUE(parser_.initWithXMLPath(nativePath("doc.xml")));
  EXPECT_EQ(text("//prefs/property"), "1");
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

// Files in the encodings a document may arrive in all read the same text.
TEST_F(XmlParserTest, InitWithXMLPathHonoursTheFilesEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The length is given because the bytes contain zeros, at which a string built from a plain
  // literal would end. It is 2 bytes for the mark plus 8 characters of 2 bytes each, 18 in all.
  // The other rows contain no zero byte and need no length.
  const std::string utf16le("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18);
  const std::string utf16be("\xFE\xFF\0<\0a\0>\0\xE9\0<\0/\0a\0>", 18);
  const Case cases[] = {
      {"utf8", "<a>\xC3\xA9</a>"},
      {"utf8 with bom", "\xEF\xBB\xBF<a>\xC3\xA9</a>"},
      {"utf16le with bom", utf16le},
      {"utf16be with bom", utf16be},
      {"latin1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"},
      // Written as UTF-8 but declaring UTF-16 (a text saved with its declaration).
      {"utf8 declaring utf16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>"},
      // UTF-8 behind a UTF-16 byte-order mark: refused as a document, parsed when read again
      // as UTF-8 text (the mark's bytes read as stray characters before the root).
      {"utf8 behind a utf16le mark", "\xFF\xFE<a>\xC3\xA9</a>"},
      {"utf8 behind a utf16be mark", "\xFE\xFF<a>\xC3\xA9</a>"},
  };
  for (const Case& c : cases) {
    sandbox().writeFile("enc.xml", c.bytes);
    // Each file gets its own parser. A failed load keeps the previous document, so a shared parser
    // could answer with the text of the row before.
    brume::XMLParser parser(&sink_);
    ASSERT_TRUE(parser.initWithXMLPath(nativePath("enc.xml"))) << c.name;
    NativeString value;
    ASSERT_TRUE(parser.stringValueForXQuery(u"/a", value)) << c.name;
    // The comparison is on the decoded character, so every row must arrive at the same one
    // whatever bytes the file used for it.
    EXPECT_EQ(value, u"\u00E9") << c.name;
  }
  // Files that are refused at first and then read again as text also load without a message, since
  // only the final outcome is reported.
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

TEST_F(XmlParserTest, InitWithXMLPathOnAMissingFileLogsAndKeepsTheDocument) {
  load("<a>kept</a>");
  const std::string path = sandbox().path("missing.xml");
  EXPECT_FALSE(parser_.initWithXMLPath(u16(path)));
  // The message ends in the system's error code, so a missing file (2 here) can be told from one
  // that was read but did not parse, which gives 0.
  EXPECT_TRUE(sink_.contains(kLogWarn, "Failed to load xml " + path + ". system error:2"))
      << sink_.dump();
  EXPECT_EQ(text("/a"), "kept");
}

TEST_F(XmlParserTest, InitWithXMLPathOnAnUnparsableFileLogsAndKeepsTheDocument) {
  load("<a>kept</a>");
  // Neither element is closed. The file itself can be read, so the warning below carries system
  // error 0.
  sandbox().writeFile("bad.xml", "<prefs><property>");
  const std::string path = sandbox().path("bad.xml");
  EXPECT_FALSE(parser_.initWithXMLPath(u16(path)));
  EXPECT_TRUE(sink_.contains(kLogWarn, "Failed to load xml " + path + ". system error:0"))
      << sink_.dump();
  EXPECT_EQ(text("/a"), "kept");
}

TEST_F(XmlParserTest, InitWithXMLPathReportsTheReadError) {
  sandbox().writeFile("locked.xml", "<a/>");
  // The file is written before the override takes effect. The override is declared after the
  // environment it points to and so is destroyed first, which puts the previous environment back
  // while this one still exists.
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  // The fault applies to reading this file and supplies 13 as its system error. The parser has to
  // pass that number on unchanged into its warning.
  fault.failAlways(platform::FaultInjectionEnv::Op::kReadFile, platform::ErrorKind::kAccessDenied,
                   "locked.xml", 13);
  const std::string path = sandbox().path("locked.xml");
  EXPECT_FALSE(parser_.initWithXMLPath(u16(path)));
  EXPECT_TRUE(sink_.contains(kLogWarn, "Failed to load xml " + path + ". system error:13"))
      << sink_.dump();
}

TEST_F(XmlParserTest, InitWithXMLPathOnAFolderFails) {
  sandbox().makeDirectories("folder.xml");
  EXPECT_FALSE(parser_.initWithXMLPath(nativePath("folder.xml")));
  EXPECT_FALSE(parser_.isInitialized());
  // The result alone does not show how often the failure was reported; exactly one entry is
  // allowed, and the next line relies on its being there.
  ASSERT_EQ(sink_.entries.size(), 1u) << sink_.dump();
  // Only the start of the message is compared, as rfind from position 0 finds the text at 0 or not
  // at all. The error code for reading a folder is left open.
  EXPECT_EQ(sink_.entries[0].text.rfind("Failed to load xml ", 0), 0u) << sink_.dump();
}

// The capture is a member, so it is in place before the body of a test runs and stays until the
// test is over. The fixture offers no parser, because each test decides whether its parser gets a
// sink.
class XmlParserUtilitySinkTest : public testsupport::SandboxTest {
 protected:
  // The lines are returned by value: each call is a snapshot, and lines logged later appear only
  // in a new call.
  std::vector<testsupport::HostLogLine> utilityLines() const { return capture_.lines(); }

 private:
  testsupport::HostLogCapture capture_;
};

TEST_F(XmlParserUtilitySinkTest, WithoutItsOwnSinkTheParserReportsToTheUtilitySink) {
  brume::XMLParser parser;
  NativeString value;
  EXPECT_FALSE(parser.stringValueForXQuery(u"/a", value));
  const std::string missing = sandbox().path("missing.xml");
  EXPECT_FALSE(parser.initWithXMLPath(u16(missing)));
  // Two failing calls give two lines, in call order. The size has to be certain before the lines
  // are indexed.
  ASSERT_EQ(utilityLines().size(), 2u);
  EXPECT_EQ(utilityLines()[0].level, brume::kLogDebug);
  EXPECT_EQ(utilityLines()[0].component, u"BrumeUtils");
  EXPECT_EQ(utilityLines()[0].className, u"XMLParser");
  EXPECT_EQ(u8(utilityLines()[0].text), "stringValueForXQuery ... XMLParser not Initialized ...");
  EXPECT_EQ(utilityLines()[1].level, kLogWarn);
  EXPECT_EQ(u8(utilityLines()[1].text), "Failed to load xml " + missing + ". system error:2");
}

TEST_F(XmlParserUtilitySinkTest, ItsOwnSinkTakesPrecedence) {
  RecordingSink sink;
  // The parser keeps reporting to this sink, so the sink is declared first and outlives it.
  brume::XMLParser parser(&sink);
  NativeString value;
  EXPECT_FALSE(parser.stringValueForXQuery(u"/a", value));
  // A parser with its own sink reports there instead of to the utility sink, not to both.
  EXPECT_TRUE(utilityLines().empty());
  EXPECT_TRUE(
      sink.contains(brume::kLogDebug, "stringValueForXQuery ... XMLParser not Initialized ..."))
      << sink.dump();
}

}  // namespace
}  // namespace xmltest
