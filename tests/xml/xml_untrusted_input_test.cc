// Request bodies come from outside: malformed, huge, deeply nested, DOCTYPE-bearing or
// ill-formed UTF-16 input must fail or read as missing, never crash, hang or fetch.
#include <string>

#include "brumeutils/log_levels.h"
#include "platform/fault_injection_env.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

using brume::XmlMap;
using brume::XmlNode;
using brume::XmlNodeList;

// Feeds the parser extreme or broken input and checks that it gives a defined answer: a value, a
// replacement character or a plain false. The helper here builds a chain of nested "<a>" elements
// under one root, deep enough that code recursing once per level would risk exhausting the stack.
// Other tests stress size, query nesting, DOCTYPE declarations and ill-formed UTF-16 or UTF-8,
// through strings and through files. The last one uses repeatable pseudo-random bytes and passes
// simply by finishing.
std::string nested(int depth, const std::string& inner) {
  std::string xml;
  // Each level takes seven bytes, three for "<a>" and four for "</a>", so a depth of 200000
  // reserves 1.4 million plus the inner text; the root's tags are not counted.
  xml.reserve(static_cast<size_t>(depth) * 7 + inner.size());
  xml += "<tavprefs>";
  for (int i = 0; i < depth; ++i) xml += "<a>";
  xml += inner;
  for (int i = 0; i < depth; ++i) xml += "</a>";
  xml += "</tavprefs>";
  return xml;
}

TEST_F(XmlParserTest, DeeplyNestedDocumentsAreReadWithoutRecursion) {
  constexpr int kDepth = 200000;
  load(nested(kDepth, "<appID>deep</appID>"));
  // This path wants appID as a direct child of tavprefs, but 200000 elements lie between them;
  // "//appID" below finds it at any depth.
  EXPECT_EQ(text("//tavprefs/appID"), "<none>");
  EXPECT_EQ(text("//appID"), "deep");
  EXPECT_EQ(text("/tavprefs"), "deep");  // the whole depth walked for the text
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  // The root has a single child, so the map has one entry, whose value is the text found at the
  // bottom of the chain.
  EXPECT_EQ(parser_.getMapFromNode(root), (XmlMap{{u"a", u"deep"}}));
  long count = 0;
  EXPECT_TRUE(parser_.getNodeListForXQuery(u"//a", &count));
  EXPECT_EQ(count, kDepth);
  // Editing and saving the deep tree, then dropping it, are iterative too.
  ASSERT_TRUE(parser_.setValueForXQuery(u"/tavprefs/a", u"flat"));
  // The replaced chain is detached, not found, and not walked node by node to be left out.
  EXPECT_TRUE(parser_.getNodeListForXQuery(u"//a", &count));
  // The outermost "<a>" remains, now holding only "flat"; appID went with the chain below it.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(text("//appID"), "<none>");
  ASSERT_TRUE(parser_.writeXMLToFile(nativePath("deep.xml")));
  EXPECT_EQ(sandbox().readFile("deep.xml"), "<tavprefs><a>flat</a></tavprefs>");
  load(nested(kDepth, ""));
  ASSERT_TRUE(parser_.getRootNode(root));
  // Deleting the top "<a>" takes the whole chain with it, which leaves an empty root.
  ASSERT_TRUE(parser_.deleteNode(parser_.getNodeForXQuery(u"/tavprefs/a")));
  ASSERT_TRUE(parser_.writeXMLToFile(nativePath("deep.xml")));
  EXPECT_EQ(sandbox().readFile("deep.xml"), "<tavprefs/>");
}

TEST_F(XmlParserTest, DeeplyNestedFileIsReadAndWritten) {
  constexpr int kDepth = 200000;
  sandbox().writeFile("deep.xml", nested(kDepth, "x"));
  ASSERT_TRUE(parser_.initWithXMLPath(nativePath("deep.xml")));
  ASSERT_TRUE(parser_.writeXMLToFile(nativePath("copy.xml")));
  // Byte equality needs the inner "x": an empty innermost element would be written in the short
  // form "<a/>".
  EXPECT_EQ(sandbox().readFile("copy.xml"), nested(kDepth, "x"));
}

TEST_F(XmlParserTest, HugeDocumentsParse) {
  std::string xml = "<tavprefs><appID>app</appID><value>";
  xml.append(4 * 1024 * 1024, 'v');
  xml += "</value>";
  for (int i = 0; i < 20000; ++i) xml += "<k n=\"" + std::to_string(i) + "\"/>";
  xml += "</tavprefs>";
  load(xml);
  EXPECT_EQ(text("//tavprefs/appID"), "app");
  NativeString value;
  ASSERT_TRUE(parser_.stringValueForXQuery(u"//tavprefs/value", value));
  EXPECT_EQ(value.size(), 4u * 1024 * 1024);
  long count = 0;
  // The numbers run from 0 to 19999, so this matches only the last of the 20000 siblings.
  EXPECT_TRUE(parser_.getNodeListByAttribute(u"//tavprefs/k", u"n", u"19999", &count));
  EXPECT_EQ(count, 1);
  // Truncated anywhere, the same text fails.
  EXPECT_FALSE(parser_.initWithXMLString(u16(xml.substr(0, xml.size() / 2))));
}

TEST_F(XmlParserTest, DeeplyNestedExpressionsFail) {
  load("<a/>");
  const std::string deepParens = std::string(100000, '(') + "/a" + std::string(100000, ')');
  std::string deepPredicates = "/a";
  for (int i = 0; i < 50000; ++i) deepPredicates += "[a";
  deepPredicates += std::string(50000, ']');
  EXPECT_FALSE(parser_.nodeExistsXQuery(u16(deepParens)));
  EXPECT_FALSE(parser_.nodeExistsXQuery(u16(deepPredicates)));
  // False alone could also mean that nothing matched; one log entry for each expression shows that
  // both were refused.
  EXPECT_EQ(sink_.entries.size(), 2u) << sink_.dump();
}

// pugixml never expands entities and never fetches anything; a document carrying a
// DOCTYPE is refused, since its entities could not be read as declared.
TEST_F(XmlParserTest, DoctypeDocumentsAreRefusedAndNothingIsFetched) {
  // The file really exists, so an attempt to fetch it would not go unnoticed merely because the
  // target was missing.
  sandbox().writeFile("secret.txt", "SECRET");
  const std::string secret = sandbox().path("secret.txt");
  const std::string kDocuments[] = {
      "<!DOCTYPE tavprefs [<!ENTITY x SYSTEM \"file://" + secret +
          "\">]><tavprefs><appID>&x;</appID></tavprefs>",
      "<!DOCTYPE tavprefs [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><tavprefs><appID>&c;&c;&c;</appID></tavprefs>",
      "<!DOCTYPE tavprefs SYSTEM \"file://" + secret + "\"><tavprefs><appID>a</appID></tavprefs>",
      "<!DOCTYPE tavprefs><tavprefs><appID>a</appID></tavprefs>",
      "<!DOCTYPE tavprefs [" + std::string(50000, '<') + "]><tavprefs/>",
      "<!DOCTYPE tavprefs [" +
          [] {
            // Opens 50000 conditional sections inside the DOCTYPE, none of which is closed by its
            // own "]]>".
            std::string s;
            for (int i = 0; i < 50000; ++i) s += "<![INCLUDE[";
            return s;
          }() +
          "]><tavprefs/>",
  };
  platform::FaultInjectionEnv watch(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&watch);
  // The fault is limited to this one name, so doctype.xml can still be read below, and its count
  // doubles as a record of attempted reads.
  watch.failAlways(platform::FaultInjectionEnv::Op::kReadFile, platform::ErrorKind::kAccessDenied,
                   "secret.txt");
  for (const std::string& xml : kDocuments) {
    EXPECT_FALSE(parser_.initWithXMLString(u16(xml))) << xml.substr(0, 80);
    EXPECT_FALSE(parser_.isInitialized());
    // The same text goes through the file loader too, since a refusal by the string loader alone
    // would not cover it.
    sandbox().writeFile("doctype.xml", xml);
    EXPECT_FALSE(parser_.initWithXMLPath(nativePath("doctype.xml"))) << xml.substr(0, 80);
  }
  // Only the documents themselves were read, never what they name.
  EXPECT_EQ(watch.injectedCount(platform::FaultInjectionEnv::Op::kReadFile), 0);
}

// Both texts read as "&x;" for different reasons: the unknown reference is kept as written, while
// "&amp;" becomes "&" and the result is not expanded again.
TEST_F(XmlParserTest, UndeclaredEntityReferencesStayLiteral) {
  load("<tavprefs><appID>&x;</appID><key>&amp;x;</key></tavprefs>");
  EXPECT_EQ(text("//tavprefs/appID"), "&x;");
  EXPECT_EQ(text("//tavprefs/key"), "&x;");
}

TEST_F(XmlParserTest, IllFormedUtf16BecomesReplacementCharacters) {
  // Lone surrogates in the text, in a query and in values read as U+FFFD.
  NativeString xml = u"<tavprefs><appID>a";
  xml += static_cast<char16_t>(0xD800);
  xml += u"b</appID><key>";
  xml += static_cast<char16_t>(0xDC00);
  xml += u"</key></tavprefs>";
  ASSERT_TRUE(parser_.initWithXMLString(xml));
  NativeString value;
  ASSERT_TRUE(parser_.stringValueForXQuery(u"//tavprefs/appID", value));
  EXPECT_EQ(value, u"a\uFFFDb");
  NativeString query = u"//tavprefs/key";
  // Were the lone unit dropped instead of replaced, the query would become "//tavprefs/key", which
  // exists, and the check below would fail.
  query += static_cast<char16_t>(0xDBFF);
  EXPECT_FALSE(parser_.nodeExistsXQuery(query));
  NativeString bad = u"v";
  bad += static_cast<char16_t>(0xDFFF);
  ASSERT_TRUE(parser_.setValueForXQuery(u"//tavprefs/key", bad));
  ASSERT_TRUE(parser_.stringValueForXQuery(u"//tavprefs/key", value));
  EXPECT_EQ(value, u"v\uFFFD");
  // A lone surrogate where a name must be makes a name of U+FFFD, which is saved as such.
  NativeString badName = u"n";
  badName += static_cast<char16_t>(0xD801);
  XmlNode node;
  EXPECT_TRUE(parser_.createNodeWithNameAndValue(badName, u"x", node));
}

TEST_F(XmlParserTest, IllFormedUtf8InAFileReadsAsReplacementCharacters) {
  // 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte that "z" is not. The "z" must
  // survive and not be swallowed with the broken sequence; how many replacement characters appear
  // is left open.
  sandbox().writeFile("bad-utf8.xml", "<tavprefs><appID>a\xFF\xC3z</appID></tavprefs>");
  ASSERT_TRUE(parser_.initWithXMLPath(nativePath("bad-utf8.xml")));
  NativeString value;
  ASSERT_TRUE(parser_.stringValueForXQuery(u"//tavprefs/appID", value));
  EXPECT_EQ(value.front(), u'a');
  EXPECT_EQ(value.back(), u'z');
  EXPECT_NE(value.find(u'\uFFFD'), NativeString::npos);
}

TEST_F(XmlParserTest, RandomBytesNeverCrash) {
  std::string bytes;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 2000 inputs on
  // every run.
  unsigned state = 12345;
  const std::string alphabet = "<>/=\"'&;![]-?abc \n\xC3\xA9\xFF";
  for (int round = 0; round < 2000; ++round) {
    bytes.clear();
    // Between 1 and 64 bytes: the first round has 12345 % 64 = 57, so 58 bytes.
    const int length = 1 + static_cast<int>(state % 64);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      // Taken from the upper bits, because the low bits of this kind of generator repeat after a
      // short period.
      bytes += alphabet[(state >> 16) % alphabet.size()];
    }
    brume::XMLParser parser(&sink_);
    // Either outcome is fine. The "<r>" wrapper gives the inputs that do parse a root to query.
    if (parser.initWithXMLString(u16("<r>" + bytes + "</r>"))) {
      NativeString value;
      parser.stringValueForXQuery(u"/r", value);
      XmlNode root;
      parser.getRootNode(root);
      parser.getMapFromNode(root);
      parser.getAttrsMapOfNode(root);
    }
    // Runs even when the document was refused, so queries on a parser without a document are
    // exercised as well.
    parser.nodeExistsXQuery(u16(bytes));
  }
}

}  // namespace
}  // namespace xmltest
