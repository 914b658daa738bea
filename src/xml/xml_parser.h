#pragma once
// XMLParser: one in-memory XML document with XPath queries, node editing and saving,
// over pugixml. Created per use on one thread and never shared or copied.
//
// Every operation reports failure through its result (false, an empty handle, an empty
// or partial map) and never throws: library errors are caught inside the operation,
// logged with class name "XMLParser" to the parser's own sink when it has one, else to
// the utility log sink, and turned into the failure result.
//
// Node handles (XmlNode, XmlNodeList) keep the document they point into alive, so a
// handle stays valid after the parser is re-initialised or destroyed. Deleted nodes,
// replaced content and created-but-unattached nodes are kept in a hidden holder of the
// document (never matched by queries, never saved), so their handles stay valid too.
//
// Documents with a DOCTYPE are rejected (see docs/xml.md): pugixml never expands
// entities, so such a document could not be read as its author meant.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "brumeutils/strings.h"
#include "brumeutils/utility_log_sink.h"
#include "platform/env.h"

namespace brume {

// The largest document file initWithXMLPath and loadXMLFile read: generous for preference
// documents; a larger file is not read (it loads as unreadable).
constexpr uint64_t kXmlFileMaxBytes = 64ull * 1024 * 1024;

using XmlMap = std::map<NativeString, NativeString>;

namespace xml_detail {
struct DocumentState;  // the pugixml document and its holder of detached nodes
}

// A handle to one node: an element, a text, CDATA, comment or processing instruction,
// the document node, or an attribute matched by a query ("//a/@b"). Tests false when
// empty. Cheap to copy.
class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const {
    return static_cast<bool>(node_) || static_cast<bool>(attribute_);
  }
  bool isAttribute() const { return static_cast<bool>(attribute_); }
  // The pugixml node (for an attribute: its owner element).
  pugi::xml_node native() const { return node_; }
  pugi::xml_attribute nativeAttribute() const { return attribute_; }
  void reset() { *this = XmlNode(); }
  friend bool operator==(const XmlNode& a, const XmlNode& b) {
    return a.node_ == b.node_ && a.attribute_ == b.attribute_;
  }
  friend bool operator!=(const XmlNode& a, const XmlNode& b) { return !(a == b); }

 private:
  friend class XMLParser;
  friend class XmlNodeList;
  XmlNode(std::shared_ptr<xml_detail::DocumentState> document, pugi::xml_node node,
          pugi::xml_attribute attribute = pugi::xml_attribute())
      : document_(std::move(document)), node_(node), attribute_(attribute) {}

  std::shared_ptr<xml_detail::DocumentState> document_;
  pugi::xml_node node_;
  pugi::xml_attribute attribute_;
};

// An ordered list of nodes as a query returned them (document order). Tests false when it
// holds no node: the queries return a list only when something matched.
class XmlNodeList {
 public:
  XmlNodeList() = default;
  explicit operator bool() const { return !nodes_.empty(); }
  long size() const { return static_cast<long>(nodes_.size()); }
  // The node at |index|, empty when out of range.
  XmlNode at(long index) const;

 private:
  friend class XMLParser;
  std::shared_ptr<xml_detail::DocumentState> document_;
  std::vector<pugi::xpath_node> nodes_;
};

// What loadXMLFile found at a path.
enum class XmlFileStatus {
  kLoaded,      // the document replaced the parser's previous one
  kMissing,     // no file at the path
  kUnreadable,  // a file that cannot be read
  kUnparsable,  // read, but neither as a document nor as UTF-8 text a document
};

class XMLParser {
 public:
  // |sink| (optional, not owned, must outlive the parser) takes precedence over the
  // utility log sink.
  explicit XMLParser(LogSink* sink = nullptr);
  ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // ---- initialisation: on success the new document replaces the previous one; on
  // failure the parser keeps what it had. ----
  // Reads the file through platform::env(); a file that does not parse as a document is
  // read again as UTF-8 text and parsed as text. Only a regular file of at most
  // |maxFileBytes| is read; anything else fails as unreadable.
  bool initWithXMLPath(const NativeString& path, uint64_t maxFileBytes = kXmlFileMaxBytes);
  // initWithXMLPath, telling why a file was not loaded; a missing file is not logged, so a
  // caller that takes "no file" as an answer needs no separate existence test first.
  XmlFileStatus loadXMLFile(const NativeString& path);
  // A failed parse returns false without a message.
  bool initWithXMLString(const NativeString& xml);
  bool isInitialized() const { return static_cast<bool>(document_); }

  // ---- queries (XPath 1.0 expressions, passed through unchanged) ----
  bool nodeExistsXQuery(const NativeString& query);
  // Text of the first match (concatenated text of the node and its descendants). No match
  // -> false, |value| unchanged.
  bool stringValueForXQuery(const NativeString& query, NativeString& value);
  bool stringValueForXQuery(const NativeString& query, String& value);
  XmlNode getNodeForXQuery(const NativeString& query);
  // |count| (optional) is set to 0 first, then to the list's length.
  XmlNodeList getNodeListForXQuery(const NativeString& query, long* count = nullptr);
  XmlNode getNodeAtIndexFromNodeList(const XmlNodeList& list, long index);
  bool getTextAtIndexFromNodeList(const XmlNodeList& list, long index, NativeString& text);

  // Lookup by value, never by building a query string: the nodes matched by the constant
  // |elementPath| whose attribute |attributeName| equals |attributeValue| character for
  // character. Same results and messages as getNodeListForXQuery.
  XmlNodeList getNodeListByAttribute(const NativeString& elementPath,
                                     const NativeString& attributeName,
                                     const NativeString& attributeValue, long* count = nullptr);

  // Lookup by value in one pass over |parent|'s children, without any query: its child
  // elements named |elementName| whose attribute |attributeName| equals |attributeValue|
  // byte for byte (UTF-8), in document order; a child without the attribute counts as
  // having it empty. An empty list when nothing matches or |parent| is empty.
  // REQUIRES: |attributeValue| holds no NUL.
  XmlNodeList getChildElementsByAttribute(const XmlNode& parent, const char* elementName,
                                          const char* attributeName, const String& attributeValue);

  // ---- reading nodes ----
  XmlMap getAttrsMapOfNode(const XmlNode& node);
  // Child name -> child text, first of a name wins, empty texts skipped; text and comment
  // children appear as "#text" and "#comment".
  XmlMap getMapFromNode(const XmlNode& node);
  // The text of |node| (as stringValueForXQuery reads it). False for an empty node.
  bool getTextOfNode(const XmlNode& node, NativeString& text);
  // The document element; true even when there is none (|root| stays empty).
  bool getRootNode(XmlNode& root);

  // ---- editing ----
  // A new element (not attached) whose text is |value|.
  bool createNodeWithNameAndValue(const NativeString& name, const NativeString& value,
                                  XmlNode& node);
  // Sets or overwrites the attribute.
  bool addAttributeToNode(const XmlNode& element, const NativeString& name,
                          const NativeString& value);
  // Appends |newNode| as the last child of |parent| (moving it when it is attached
  // elsewhere).
  bool addChildToNode(const XmlNode& newNode, const XmlNode& parent);
  // Detaches |node| from its parent; false for a node without a parent.
  bool deleteNode(const XmlNode& node);
  // Replaces all content of the first match with one text node (setValueForXQuery
  // semantics), and of |node| for setTextOfNode.
  bool setValueForXQuery(const NativeString& query, const NativeString& value);
  bool setTextOfNode(const XmlNode& node, const NativeString& value);

  // ---- saving ----
  // UTF-8, no declaration, no formatting added; a CR in a text is written as "&#13;", so
  // that it reads back as CR. Atomic and durable (atomic_file_writer.h): the document is
  // written to a temporary file in the same folder, renamed over |path|, and the folder
  // synced; on a failure before the rename the previous file is left whole and the
  // temporary file is removed. The new file has the rights of the file it replaces, or
  // with |access| Access::kOwnerOnly its owner's alone from its making, whatever the file
  // it replaces had.
  bool writeXMLToFile(const NativeString& path);
  bool writeXMLToFile(const NativeString& path, platform::Access access);

 private:
  // Parses |bytes| (the whole document) in place; the document keeps them. Throws
  // DomError on allocation failure.
  bool parseOwnedBytes(String&& bytes, pugi::xml_encoding encoding);
  // The steps of loadXMLFile without its message. REQUIRES: inside runGuarded.
  XmlFileStatus readAndParse(const NativeString& path, uint64_t maxFileBytes);
  // loadXMLFile, logging a missing file too when |reportMissing|.
  XmlFileStatus loadFile(const NativeString& path, bool reportMissing, uint64_t maxFileBytes);
  bool parseText(const NativeString& xml);
  // The matches of |query| in document order, detached nodes left out.
  // REQUIRES: initialised. Throws pugi::xpath_exception, DomError, std::bad_alloc.
  std::vector<pugi::xpath_node> select(const NativeString& query) const;
  // nodeExistsXQuery's step, which the queries run first: stores the matches of |query| in
  // |found| and tells whether there are any. An expression that does not evaluate is
  // logged with nodeExistsXQuery's caught-error text and matches nothing.
  // REQUIRES: initialised.
  bool matchesOf(const NativeString& query, std::vector<pugi::xpath_node>& found);
  XmlNodeList selectList(const NativeString& query, const NativeString* attributeName,
                         const NativeString* attributeValue, long* count);
  XmlNodeList makeList(std::vector<pugi::xpath_node> nodes) const;

  LogSink* sink_;                                        // not owned
  std::shared_ptr<xml_detail::DocumentState> document_;  // empty until initialised
  int lastSystemError_ = 0;  // error number of the latest failed file access
};

}  // namespace brume
