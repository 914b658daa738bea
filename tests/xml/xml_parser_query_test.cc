// Queries and reading: texts, node lists, attribute and child maps, and the messages of an
// uninitialised parser.
#include <string>
#include <utility>
#include <vector>

#include "brumeutils/log_levels.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

using brume::kLogDebug;
using brume::kLogWarn;
using brume::XmlMap;
using brume::XmlNode;
using brume::XmlNodeList;

// The second property mixes text, an element and a CDATA section. The literals are joined by the
// compiler, which leaves one blank between </i> and the CDATA section; the text queries below
// depend on it.
constexpr char kPrefs[] =
    "<prefs><property key=\"a\">1</property><property key=\"b\">two <i>and</i> "
    "<![CDATA[<three>]]></property><property>nokey</property><property key=\"it's\">q</property>"
    "</prefs>";

TEST_F(XmlParserTest, StringValueForXQueryTable) {
  load(kPrefs);
  struct Case {
    const char* query;
    const char* expected;  // "<none>" when nothing matches
  };
  // When several nodes match, the first one answers: "//prefs/property" matches four and gives
  // "1". An element's text joins the texts of all its descendants, so "/prefs" gives "1", "two
  // and<three>", "nokey" and "q" run together with nothing between them.
  const Case cases[] = {
      {"//prefs/property", "1"},
      // Descendants and CDATA concatenated; the blank between two children is not text.
      {"/prefs/property[2]", "two and<three>"},
      {"//property[@key='b']/i", "and"},
      {"//property[@key=\"it's\"]", "q"},
      {"//property[@key='a']/@key", "a"},  // an attribute's text is its value
      {"//property[3]/text()", "nokey"},
      {"/prefs", "1two and<three>nokeyq"},
      {"//property[@key='zz']", "<none>"},
      {"//tavprefs/appID", "<none>"},
      {"//Prefs", "<none>"},  // names are case-sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.query), c.expected) << c.query;
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

TEST_F(XmlParserTest, ANoMatchLeavesTheOutputAsItWas) {
  load("<tavprefs><key>k</key></tavprefs>");
  // A caller may put a default into the output before asking. Both the native and the narrow
  // overload have to leave it alone when nothing matches.
  NativeString value = u"before";
  EXPECT_FALSE(parser_.stringValueForXQuery(u"//tavprefs/appID", value));
  EXPECT_EQ(value, u"before");
  String narrow = "before";
  EXPECT_FALSE(parser_.stringValueForXQuery(u"//tavprefs/appID", narrow));
  EXPECT_EQ(narrow, "before");
  EXPECT_TRUE(parser_.stringValueForXQuery(u"//tavprefs/key", narrow));
  EXPECT_EQ(narrow, "k");
}

TEST_F(XmlParserTest, TextKeepsWhitespaceAsWritten) {
  // Blanks are kept when they are the whole content of an element or part of its text, but a run
  // of whitespace between elements is dropped. That is why <blank> reads as three blanks, while
  // <mixed> reads as "12" without its line breaks.
  load("<a><v>  padded  </v><blank>   </blank><mixed>\n  <x>1</x>\n  <y>2</y>\n</mixed></a>");
  EXPECT_EQ(text("/a/v"), "  padded  ");
  EXPECT_EQ(text("/a/blank"), "   ");  // a value of blanks is kept
  EXPECT_EQ(text("/a/mixed"), "12");   // indentation between elements is not text
}

TEST_F(XmlParserTest, EntitiesAndCharacterReferencesAreDecoded) {
  // The five predefined entities are followed by a decimal and a hexadecimal character reference,
  // for the two characters expected as UTF-8 bytes below.
  load("<a>&lt;&amp;&gt;&quot;&apos;&#233;&#x20AC;</a>");
  EXPECT_EQ(text("/a"), "<&>\"'\xC3\xA9\xE2\x82\xAC");
}

// The queries ask nodeExistsXQuery first, so an expression that does not evaluate is
// reported by it; setValueForXQuery selects by itself and reports under its own name.
TEST_F(XmlParserTest, InvalidExpressionsFailAndLogWhereTheyAreEvaluated) {
  load(kPrefs);
  // Not every row is a syntax error. "count(//property)" and "1+1" are valid XPath but yield
  // numbers, and a query here has to select nodes.
  const char* const kInvalid[] = {
      "//", "[",   "//property[", "count(//property)", "1+1", "//property[@key='a'",
      "",   "///", "//a[@]"};
  const std::string kSuffix = ". com error:80004005  system error:0";
  const std::string kExists = "Caught exception in ... nodeExistsXQuery" + kSuffix;
  for (const char* query : kInvalid) {
    // The entries are cleared for each expression, so that the list compared at the end holds the
    // messages of this round only.
    sink_.entries.clear();
    NativeString value = u"kept";
    String narrow = "kept";
    // The count starts at a value no result would give, to show that a failing call sets it to 0.
    // The text outputs behave differently and keep what they held.
    long count = 7;
    EXPECT_FALSE(parser_.nodeExistsXQuery(u16(query))) << query;
    EXPECT_FALSE(parser_.stringValueForXQuery(u16(query), value)) << query;
    EXPECT_FALSE(parser_.stringValueForXQuery(u16(query), narrow)) << query;
    EXPECT_FALSE(parser_.getNodeForXQuery(u16(query))) << query;
    EXPECT_FALSE(parser_.getNodeListForXQuery(u16(query), &count)) << query;
    EXPECT_EQ(count, 0);
    count = 7;
    EXPECT_FALSE(parser_.getNodeListByAttribute(u16(query), u"key", u"a", &count)) << query;
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(parser_.setValueForXQuery(u16(query), u"x")) << query;
    EXPECT_EQ(value, u"kept");
    EXPECT_EQ(narrow, "kept");
    // There is one entry for each of the seven calls, in call order. The first six fail in the
    // existence check and so carry its name, whichever method was called.
    const std::vector<std::pair<int, std::string>> expected = {
        {kLogWarn, kExists},
        {kLogWarn, kExists},
        {kLogWarn, kExists},
        {kLogWarn, kExists},
        {kLogWarn, kExists},
        {kLogWarn, kExists},
        {kLogWarn, "Caught exception in ... setValueForXQuery" + kSuffix}};
    // The entries are reduced to level and text, so one comparison checks number, order and
    // content together.
    std::vector<std::pair<int, std::string>> logged;
    for (const LogEntry& e : sink_.entries) logged.emplace_back(e.level, e.text);
    EXPECT_EQ(logged, expected) << query << "\n" << sink_.dump();
  }
  EXPECT_EQ(text("//property[@key='a']"), "1");  // the document is untouched
}

TEST_F(XmlParserTest, NodeListCountsAndIndexes) {
  load(kPrefs);
  long count = -1;
  const XmlNodeList list = parser_.getNodeListForXQuery(u"//prefs/property", &count);
  ASSERT_TRUE(list);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(list.size(), 4);
  NativeString value;
  ASSERT_TRUE(parser_.getTextAtIndexFromNodeList(list, 3, value));
  EXPECT_EQ(value, u"q");
  // Valid indexes run from 0 to size minus 1, so with four nodes both 4 and -1 are refused. The
  // text keeps the "q" read at index 3, and a bad index logs nothing.
  EXPECT_FALSE(parser_.getTextAtIndexFromNodeList(list, 4, value));
  EXPECT_FALSE(parser_.getTextAtIndexFromNodeList(list, -1, value));
  EXPECT_EQ(value, u"q");
  EXPECT_TRUE(parser_.getNodeAtIndexFromNodeList(list, 0));
  EXPECT_FALSE(parser_.getNodeAtIndexFromNodeList(list, 4));
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();

  count = 9;
  // A query without a match gives a null list, not an empty one, and sets the count to 0. Passing
  // such a list on fails with a message of its own, as the next calls show.
  EXPECT_FALSE(parser_.getNodeListForXQuery(u"//nothing", &count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(parser_.getNodeAtIndexFromNodeList(XmlNodeList(), 0));
  EXPECT_TRUE(sink_.contains(kLogDebug, "getNodeAtIndexFromNodeList ... NodeList is null."))
      << sink_.dump();
  EXPECT_FALSE(parser_.getTextAtIndexFromNodeList(XmlNodeList(), 0, value));
}

TEST_F(XmlParserTest, NodesComeInDocumentOrder) {
  load("<r><a n='1'><a n='2'/></a><a n='3'/></r>");
  // The union names the nodes as 3, 1, 2, but the list follows the tree: 1, then 2 nested inside
  // it, then 3. Index i therefore holds the node whose n is i + 1.
  const XmlNodeList list = parser_.getNodeListForXQuery(u"//a[@n='3'] | //a[@n='1'] | //a[@n='2']");
  ASSERT_EQ(list.size(), 3);
  for (long i = 0; i < 3; ++i) {
    EXPECT_EQ(parser_.getAttrsMapOfNode(list.at(i))[u"n"], u16(std::to_string(i + 1)));
  }
  // The axis walks outwards from node 2 to node 1 and then to <r>. The list turns this round, with
  // <r> at index 0 and node 2 at index 2.
  const XmlNodeList reversed = parser_.getNodeListForXQuery(u"//a[@n='2']/ancestor-or-self::*");
  ASSERT_EQ(reversed.size(), 3);  // a reverse axis, still listed in document order
  EXPECT_STREQ(reversed.at(0).native().name(), "r");
  EXPECT_STREQ(reversed.at(2).native().attribute("n").value(), "2");
  // After a move, the order is the tree's new one.
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  // The node is already a child of the root, so adding it again moves it to the end. Node 3 now
  // comes before node 1, and an order remembered from parsing would be wrong.
  ASSERT_TRUE(parser_.addChildToNode(parser_.getNodeForXQuery(u"/r/a[@n='1']"), root));
  const XmlNodeList moved = parser_.getNodeListForXQuery(u"//a[@n='1'] | //a[@n='3']");
  ASSERT_EQ(moved.size(), 2);
  EXPECT_STREQ(moved.at(0).native().attribute("n").value(), "3");
  EXPECT_STREQ(moved.at(1).native().attribute("n").value(), "1");
}

// The attribute lookup compares values: whatever a key holds, it only matches itself.
TEST_F(XmlParserTest, GetNodeListByAttributeComparesValuesNotQueries) {
  load(
      "<prefs><property key=\"it's\">1</property><property key=\"a' or '1'='1\">2</property>"
      "<property key=\"plain\">3</property><property key=\"plain\">4</property>"
      "<property>5</property><property key=\"\">6</property></prefs>");
  struct Case {
    const char* key;
    long count;
    const char* firstText;
  };
  // The keys with quotes would change the meaning of an expression if they were pasted into one.
  // Taken as a value, "a' or '1'='1" matches only the property holding exactly that text. The
  // empty key matches the property whose key is empty and not the one without a key, and "PLAIN"
  // shows that case counts.
  const Case cases[] = {{"it's", 1, "1"}, {"a' or '1'='1", 1, "2"}, {"plain", 2, "3"}, {"", 1, "6"},
                        {"PLAIN", 0, ""}, {"']|//*|x['", 0, ""},    {"\"", 0, ""}};
  for (const Case& c : cases) {
    long count = -1;
    const XmlNodeList list =
        parser_.getNodeListByAttribute(u"//prefs/property", u"key", u16(c.key), &count);
    EXPECT_EQ(count, c.count) << c.key;
    // No match means a null list here too, so there is no first text to read and the row ends
    // early.
    if (c.count == 0) {
      EXPECT_FALSE(list) << c.key;
      continue;
    }
    NativeString value;
    ASSERT_TRUE(parser_.getTextAtIndexFromNodeList(list, 0, value)) << c.key;
    EXPECT_EQ(u8(value), c.firstText) << c.key;
  }
  // A name that is not a name simply matches nothing.
  EXPECT_FALSE(parser_.getNodeListByAttribute(u"//prefs/property", u"k'ey", u"1"));
  // Neither the quotes in the values nor the odd attribute name may be reported as a bad
  // expression.
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

TEST_F(XmlParserTest, GetAttrsMapOfNode) {
  // The attributes are written in the order b, a, c and come back keyed by name, with the entity
  // in the last one decoded.
  load("<r><e b=\"2\" a=\"1\" c=\"&amp;\"/><plain/>text</r>");
  EXPECT_EQ(parser_.getAttrsMapOfNode(parser_.getNodeForXQuery(u"/r/e")),
            (XmlMap{{u"a", u"1"}, {u"b", u"2"}, {u"c", u"&"}}));
  // An element without attributes gives an empty map and no message. A null node and a text node
  // give an empty map as well, so only the log tells the three apart.
  EXPECT_TRUE(parser_.getAttrsMapOfNode(parser_.getNodeForXQuery(u"/r/plain")).empty());
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();

  EXPECT_TRUE(parser_.getAttrsMapOfNode(XmlNode()).empty());
  EXPECT_TRUE(sink_.contains(kLogDebug, "getMapFromNode ... Node is null.")) << sink_.dump();
  EXPECT_TRUE(parser_.getAttrsMapOfNode(parser_.getNodeForXQuery(u"/r/text()")).empty());
  EXPECT_TRUE(sink_.contains(kLogDebug, "Failed to get Attributes from the Node :0"))
      << sink_.dump();
}

TEST_F(XmlParserTest, GetMapFromNode) {
  load(
      "<relation>lead<relative_name>n1</relative_name><relative_name>n2</relative_name>"
      "<empty></empty><relative_version>1.<b>2</b></relative_version><!--note--></relation>");
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  // Each child contributes its name and its whole text. Of two children with the same name the
  // first is kept, so relative_name is "n1". The empty element is left out, and "1.<b>2</b>" reads
  // as "1.2". Text and comment children appear under "#text" and "#comment".
  EXPECT_EQ(parser_.getMapFromNode(root), (XmlMap{{u"#comment", u"note"},
                                                  {u"#text", u"lead"},
                                                  {u"relative_name", u"n1"},
                                                  {u"relative_version", u"1.2"}}));
  // An element without children is a normal case and logs nothing, whereas the null node below is
  // reported.
  EXPECT_TRUE(parser_.getMapFromNode(parser_.getNodeForXQuery(u"//empty")).empty());
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
  EXPECT_TRUE(parser_.getMapFromNode(XmlNode()).empty());
  EXPECT_TRUE(sink_.contains(kLogDebug, "getMapFromNode ... Node is null.")) << sink_.dump();
}

TEST_F(XmlParserTest, GetMapFromNodeKeepsLongNamesWhole) {
  // At 300 characters the name would be cut by a fixed buffer of a common size such as 256, and
  // the key would no longer match.
  const std::string name(300, 'n');
  load("<r><" + name + ">v</" + name + "></r>");
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  EXPECT_EQ(parser_.getMapFromNode(root), (XmlMap{{u16(name), u"v"}}));
}

TEST_F(XmlParserTest, GetRootNode) {
  // The comment is the first child of the document, so the root has to be found as its first
  // element.
  load("<!--c--><r/>");
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  ASSERT_TRUE(root);
  EXPECT_EQ(u8(brume::toNative(root.native().name())), "r");
}

// Every operation of an uninitialised parser fails with its own message.
TEST(XmlParserNotInitialized, EachOperationFailsWithItsMessage) {
  RecordingSink sink;
  brume::XMLParser parser(&sink);
  // The outputs get known values before any call, so the checks at the end can tell an untouched
  // output from one that was written.
  NativeString native = u"kept";
  String narrow = "kept";
  XmlNode node;
  long count = 5;
  struct Case {
    const char* operation;
    bool result;
    int level;  // 0: no message
    const char* message;
  };
  // The calls run as the list is initialised, from left to right, so the messages follow the row
  // order. The two maps are tested with a negated empty(), so that false means failure in every
  // row. Null nodes and lists are passed on purpose: the message has to be about the missing
  // document, which shows that this check comes before the one on the arguments.
  const Case cases[] = {
      {"nodeExistsXQuery", parser.nodeExistsXQuery(u"/a"), 0, ""},
      {"stringValueForXQuery", parser.stringValueForXQuery(u"/a", native), kLogDebug,
       "stringValueForXQuery ... XMLParser not Initialized ..."},
      {"stringValueForXQuery utf8", parser.stringValueForXQuery(u"/a", narrow), kLogDebug,
       "stringValueForXQuery ... XMLParser not Initialized ..."},
      {"getNodeForXQuery", static_cast<bool>(parser.getNodeForXQuery(u"/a")), kLogDebug,
       "getNodeForXQuery ... XMLParser not Initialized ..."},
      {"getNodeListForXQuery", static_cast<bool>(parser.getNodeListForXQuery(u"/a", &count)),
       kLogDebug, "getNodeListForXQuery ... XMLParser not Initialized ..."},
      {"getNodeAtIndexFromNodeList",
       static_cast<bool>(parser.getNodeAtIndexFromNodeList(XmlNodeList(), 0)), kLogDebug,
       "getNodeListForXQuery ... XMLParser not Initialized ..."},
      {"getTextAtIndexFromNodeList", parser.getTextAtIndexFromNodeList(XmlNodeList(), 0, native), 0,
       ""},
      {"getAttrsMapOfNode", !parser.getAttrsMapOfNode(XmlNode()).empty(), kLogDebug,
       "getAttrsMapOfNode ... XMLParser not Initialized ..."},
      {"getMapFromNode", !parser.getMapFromNode(XmlNode()).empty(), kLogDebug,
       "getMapFromNode ... XMLParser not Initialized ..."},
      {"getRootNode", parser.getRootNode(node), kLogDebug,
       "getRootNode ... XMLParser not Initialized ..."},
      {"createNodeWithNameAndValue", parser.createNodeWithNameAndValue(u"a", u"b", node), kLogDebug,
       "getRootNode ... XMLParser not Initialized ..."},
      {"addAttributeToNode", parser.addAttributeToNode(node, u"a", u"b"), brume::kLogError,
       "xmldoc not initialized"},
      {"addChildToNode", parser.addChildToNode(node, node), kLogDebug,
       "addChildToNode ... XMLParser not Initialized ..."},
      {"deleteNode", parser.deleteNode(node), kLogDebug,
       "deleteNode ... XMLParser not Initialized ..."},
      {"setValueForXQuery", parser.setValueForXQuery(u"/a", u"b"), kLogDebug,
       " setValueForXQuery... XMLParser not Initialized ...:0"},
      {"writeXMLToFile", parser.writeXMLToFile(u"/tmp/x.xml"), brume::kLogError,
       "Caught exception while writing xml data to a file at path :/tmp/x.xml"},
  };
  // Each case ran exactly one operation, in order: the messages line up with the cases.
  size_t entry = 0;
  for (const Case& c : cases) {
    EXPECT_FALSE(c.result) << c.operation;
    // Rows with level 0 log nothing and must not use up an entry. The first row is such a case, so
    // the second row is paired with entry 0.
    if (c.level == 0) continue;
    ASSERT_LT(entry, sink.entries.size()) << c.operation << "\n" << sink.dump();
    EXPECT_EQ(sink.entries[entry].level, c.level) << c.operation;
    EXPECT_EQ(sink.entries[entry].text, c.message) << c.operation;
    EXPECT_EQ(sink.entries[entry].className, "XMLParser") << c.operation;
    ++entry;
  }
  // If a row with level 0 did log something, the total would be too high here, even if the
  // messages before it had lined up.
  EXPECT_EQ(entry, sink.entries.size()) << sink.dump();
  EXPECT_EQ(native, u"kept");
  EXPECT_EQ(narrow, "kept");
  // Only the list query was given the count, and it changes the 5 to 0 even though there is no
  // document to search.
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace xmltest
