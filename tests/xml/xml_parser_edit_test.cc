// Building, attaching, deleting and setting nodes.
#include <string>

#include "brumeutils/log_levels.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

using brume::kLogDebug;
using brume::kLogError;
using brume::kLogWarn;
using brume::XmlMap;
using brume::XmlNode;
using brume::XmlNodeList;

// The document as it would be saved.
std::string saved(brume::XMLParser& parser, testsupport::Sandbox& sandbox) {
  // Writing through the parser and reading the file back lets the tests compare escaping and
  // empty-element forms exactly as a saved file has them.
  const std::string path = sandbox.path("saved.xml");
  // The marker cannot equal any expected document, so a failed write shows up as a mismatch. An
  // empty string would not do, because a document without a root is saved as one.
  if (!parser.writeXMLToFile(u16(path))) return "<write failed>";
  return sandbox.readFile("saved.xml");
}

TEST_F(XmlParserTest, CreateAttributeAttachAndWrite) {
  load("<prefs></prefs>");
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  XmlNode node;
  ASSERT_TRUE(parser_.createNodeWithNameAndValue(u"property", u"v<1>&", node));
  ASSERT_TRUE(node);
  // Created but not attached: not part of the document yet.
  EXPECT_EQ(saved(parser_, sandbox()), "<prefs/>");
  EXPECT_FALSE(parser_.nodeExistsXQuery(u"//property"));
  // The value holds both kinds of quote. Saved values are enclosed in double quotes, so only the
  // inner double quotes become &quot; and the apostrophe stays as written.
  ASSERT_TRUE(parser_.addAttributeToNode(node, u"key", u"it's \"k\""));
  ASSERT_TRUE(parser_.addChildToNode(node, root));
  EXPECT_EQ(saved(parser_, sandbox()),
            "<prefs><property key=\"it's &quot;k&quot;\">v&lt;1&gt;&amp;</property></prefs>");
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

TEST_F(XmlParserTest, AddAttributeOverwritesAnExistingOne) {
  load("<prefs><property key=\"a\">1</property></prefs>");
  const XmlNode node = parser_.getNodeForXQuery(u"//property");
  // The key already exists, so the same attribute takes the new value. A second attribute of that
  // name would break the one-entry map expected below.
  ASSERT_TRUE(parser_.addAttributeToNode(node, u"key", u"b"));
  EXPECT_EQ(parser_.getAttrsMapOfNode(node), (XmlMap{{u"key", u"b"}}));
}

TEST_F(XmlParserTest, CreatedNodeWithEmptyValueHasNoText) {
  load("<prefs/>");
  XmlNode root, node;
  ASSERT_TRUE(parser_.getRootNode(root));
  ASSERT_TRUE(parser_.createNodeWithNameAndValue(u"property", u"", node));
  ASSERT_TRUE(parser_.addChildToNode(node, root));
  EXPECT_EQ(saved(parser_, sandbox()), "<prefs><property/></prefs>");
  EXPECT_EQ(text("//property"), "");
}

TEST_F(XmlParserTest, RefusedChangesFailWithTheirMessages) {
  load("<r><a>t</a></r>");
  XmlNode root, node;
  ASSERT_TRUE(parser_.getRootNode(root));
  const XmlNode textNode = parser_.getNodeForXQuery(u"/r/a/text()");
  struct Case {
    const char* what;
    bool result;
    int level;
    const char* message;
  };
  // The calls run while this array is being initialised. A braced list is evaluated from left to
  // right, so the log entries arrive in row order, and a new row must keep its call and its
  // message together. The lookups nested in the arguments must log nothing, or every later entry
  // would be shifted.
  const Case cases[] = {
      {"invalid element name", parser_.createNodeWithNameAndValue(u"a b", u"v", node), kLogWarn,
       "Caught exception in ... createNodeWithNameAndValue. com error:80004005  system error:0"},
      {"empty element name", parser_.createNodeWithNameAndValue(u"", u"v", node), kLogWarn,
       "Caught exception in ... createNodeWithNameAndValue. com error:80004005  system error:0"},
      {"invalid attribute name", parser_.addAttributeToNode(root, u"1x", u"v"), kLogError,
       "Error Occured. com error:80004005 system error:0\n"},
      {"attribute on a text node", parser_.addAttributeToNode(textNode, u"x", u"v"), kLogError,
       "Error Occured. com error:80004005 system error:0\n"},
      {"attribute on no element", parser_.addAttributeToNode(XmlNode(), u"x", u"v"), kLogError,
       "xmldoc not initialized"},
      {"child of a text node", parser_.addChildToNode(root, textNode), kLogWarn,
       "Caught exception in ... addChildToNode. com error:80004005  system error:0"},
      {"node under itself", parser_.addChildToNode(root, parser_.getNodeForXQuery(u"/r/a")),
       kLogWarn, "Caught exception in ... addChildToNode. com error:80004005  system error:0"},
      {"second document element",
       parser_.addChildToNode(parser_.getNodeForXQuery(u"/r/a"), parser_.getNodeForXQuery(u"/")),
       kLogWarn, "Caught exception in ... addChildToNode. com error:80004005  system error:0"},
      {"null child", parser_.addChildToNode(XmlNode(), root), kLogDebug,
       "addChildToNode ... newNode or node is null!"},
      {"null parent", parser_.addChildToNode(root, XmlNode()), kLogDebug,
       "addChildToNode ... newNode or node is null!"},
      {"delete null", parser_.deleteNode(XmlNode()), kLogDebug,
       "Error in deleteNode node is null!"},
      {"set no match", parser_.setValueForXQuery(u"//zz", u"v"), kLogDebug,
       " setValueForXQuery... Node does not exists"},
      {"set no node", parser_.setTextOfNode(XmlNode(), u"v"), kLogDebug,
       " setValueForXQuery... failed in getting node pointer"},
      {"set the document node", parser_.setValueForXQuery(u"/", u"v"), kLogWarn,
       "Caught exception in ... setValueForXQuery. com error:80004005  system error:0"},
  };
  // Each row logs exactly one entry, so this index advances with the rows and pairs the first row
  // with the first entry, the second with the second, and so on.
  size_t entry = 0;
  for (const Case& c : cases) {
    EXPECT_FALSE(c.result) << c.what;
    // This has to stop the test, because the next lines index the entries and a row that logged
    // nothing would read past their end.
    ASSERT_LT(entry, sink_.entries.size()) << c.what << "\n" << sink_.dump();
    EXPECT_EQ(sink_.entries[entry].level, c.level) << c.what;
    EXPECT_EQ(sink_.entries[entry].text, c.message) << c.what;
    ++entry;
  }
  // Equal totals show that no call logged more than its one message.
  EXPECT_EQ(entry, sink_.entries.size()) << sink_.dump();
  EXPECT_EQ(saved(parser_, sandbox()), "<r><a>t</a></r>");  // nothing changed
}

TEST_F(XmlParserTest, SetValueForXQueryChangesOnlyTheFirstMatchAndAllItsContent) {
  load(
      "<prefs><property key=\"a\">old<b>x</b><!--c--></property>"
      "<property key=\"a\">other</property></prefs>");
  // Both properties match, and only the first in document order changes. Its text, its <b> element
  // and its comment are all replaced by the single text "new".
  ASSERT_TRUE(parser_.setValueForXQuery(u"//property[@key='a']", u"new"));
  EXPECT_EQ(
      saved(parser_, sandbox()),
      "<prefs><property key=\"a\">new</property><property key=\"a\">other</property></prefs>");
  // The first property still has key "a", so the same query finds it again. The empty value leaves
  // it without children.
  ASSERT_TRUE(parser_.setValueForXQuery(u"//property[@key='a']", u""));
  EXPECT_EQ(saved(parser_, sandbox()),
            "<prefs><property key=\"a\"/><property key=\"a\">other</property></prefs>");
  // A query may also select an attribute or a text node. Then that node's own value is set and the
  // element around it keeps the rest: the key becomes "b" here, and the text becomes "t" in the
  // next call.
  ASSERT_TRUE(parser_.setValueForXQuery(u"//property[2]/@key", u"b"));
  ASSERT_TRUE(parser_.setValueForXQuery(u"//property[2]/text()", u"t"));
  EXPECT_EQ(saved(parser_, sandbox()),
            "<prefs><property key=\"a\"/><property key=\"b\">t</property></prefs>");
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

TEST_F(XmlParserTest, DeleteNode) {
  load("<prefs><property key=\"a\">1</property><property key=\"b\">2</property></prefs>");
  ASSERT_TRUE(parser_.deleteNode(parser_.getNodeForXQuery(u"//property[@key='a']")));
  EXPECT_EQ(saved(parser_, sandbox()), "<prefs><property key=\"b\">2</property></prefs>");

  // A created node that was never attached has no parent.
  XmlNode created;
  ASSERT_TRUE(parser_.createNodeWithNameAndValue(u"property", u"v", created));
  // Deleting means removing a node from its parent, so a node without one is refused. The handle
  // itself stays valid and is attached further down.
  EXPECT_FALSE(parser_.deleteNode(created));
  // Neither has the document node nor an attribute.
  EXPECT_FALSE(parser_.deleteNode(parser_.getNodeForXQuery(u"/")));
  EXPECT_FALSE(parser_.deleteNode(parser_.getNodeForXQuery(u"//@key")));
  // These refusals are silent, unlike deleting a null node, which logs a debug message.
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();

  // The document element itself can go; the document then has none.
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  ASSERT_TRUE(parser_.deleteNode(root));
  // The handle is not null after the deletion, but its node no longer has a parent, so the second
  // deletion fails.
  EXPECT_FALSE(parser_.deleteNode(root));  // already detached
  // The call succeeds although there is no document element, and hands back a null node. Callers
  // have to test the node as well as the result.
  ASSERT_TRUE(parser_.getRootNode(root));
  EXPECT_FALSE(root);
  EXPECT_EQ(saved(parser_, sandbox()), "");
  // ... and can get a new one.
  ASSERT_TRUE(parser_.addChildToNode(created, parser_.getNodeForXQuery(u"/")));
  // The document node accepts an element again because it holds none now. While one is present, a
  // second is refused.
  EXPECT_EQ(saved(parser_, sandbox()), "<property>v</property>");
}

// Handles stay usable after the node they name was deleted, replaced or re-parsed away,
// as the platform DOM's counted references do.
TEST_F(XmlParserTest, HandlesOutliveDeletionReplacementAndTheDocument) {
  load("<prefs><property key=\"a\">1<b>deep</b></property></prefs>");
  // The list and the inner node are taken before any change, so that the steps below read through
  // handles whose nodes have since left the tree.
  const XmlNodeList list = parser_.getNodeListForXQuery(u"//property");
  const XmlNode inner = parser_.getNodeForXQuery(u"//b");
  // Replacing the content of the property detaches <b>, yet the handle taken before still reads
  // its text.
  ASSERT_TRUE(parser_.setValueForXQuery(u"//property", u"2"));
  NativeString value;
  ASSERT_TRUE(parser_.getTextOfNode(inner, value));
  EXPECT_EQ(value, u"deep");
  EXPECT_FALSE(parser_.nodeExistsXQuery(u"//b"));  // detached content is not found
  ASSERT_TRUE(parser_.deleteNode(list.at(0)));
  // The list keeps its node after the deletion, and the node shows its current text, "2", not the
  // "1" it had when the list was made.
  ASSERT_TRUE(parser_.getTextAtIndexFromNodeList(list, 0, value));
  EXPECT_EQ(value, u"2");
  EXPECT_FALSE(parser_.nodeExistsXQuery(u"//property"));
  EXPECT_FALSE(parser_.nodeExistsXQuery(u"/*[2]"));
  // A deleted node can be attached again.
  XmlNode root;
  ASSERT_TRUE(parser_.getRootNode(root));
  ASSERT_TRUE(parser_.addChildToNode(list.at(0), root));
  // The node comes back as it was when deleted, with its attribute and the replaced text.
  EXPECT_EQ(saved(parser_, sandbox()), "<prefs><property key=\"a\">2</property></prefs>");
  // Re-initialising or destroying the parser keeps the old document alive for its handles.
  load("<other/>");
  ASSERT_TRUE(parser_.getTextOfNode(list.at(0), value));
  EXPECT_EQ(value, u"2");
  // A node of another document is not attached here.
  XmlNode otherRoot;
  ASSERT_TRUE(parser_.getRootNode(otherRoot));
  // The list still belongs to the first document, while otherRoot is the root of the one just
  // loaded, so the two cannot be joined.
  EXPECT_FALSE(parser_.addChildToNode(list.at(0), otherRoot));
  XmlNode survivor;
  {
    brume::XMLParser scoped;
    ASSERT_TRUE(scoped.initWithXMLString(u"<s>alive</s>"));
    ASSERT_TRUE(scoped.getRootNode(survivor));
  }
  // The parser that made this node was destroyed at the end of the block above. Another parser can
  // still read it, so reading does not depend on the parser a node came from.
  ASSERT_TRUE(parser_.getTextOfNode(survivor, value));
  EXPECT_EQ(value, u"alive");
}

TEST_F(XmlParserTest, SubtreesCanBeBuiltBeforeAttaching) {
  load("<prefs/>");
  XmlNode root, outer, inner;
  ASSERT_TRUE(parser_.getRootNode(root));
  ASSERT_TRUE(parser_.createNodeWithNameAndValue(u"outer", u"", outer));
  ASSERT_TRUE(parser_.createNodeWithNameAndValue(u"inner", u"x", inner));
  // Neither node is in the document yet: a parent only has to be a node that can hold children.
  // The map read next works on the detached subtree too.
  ASSERT_TRUE(parser_.addChildToNode(inner, outer));
  EXPECT_EQ(parser_.getMapFromNode(outer), (XmlMap{{u"inner", u"x"}}));
  ASSERT_TRUE(parser_.addChildToNode(outer, root));
  EXPECT_EQ(saved(parser_, sandbox()), "<prefs><outer><inner>x</inner></outer></prefs>");
  EXPECT_EQ(text("/prefs"), "x");
  // Moving an attached node moves it.
  ASSERT_TRUE(parser_.addChildToNode(inner, root));
  // No deletion is needed before a move. The inner node leaves <outer>, which is now empty, and is
  // appended after it as the last child of the root.
  EXPECT_EQ(saved(parser_, sandbox()), "<prefs><outer/><inner>x</inner></prefs>");
}

}  // namespace
}  // namespace xmltest
