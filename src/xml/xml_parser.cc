// XMLParser: initialisation, queries and reading. Editing and saving are in
// xml_parser_edit.cc.
#include "xml/xml_parser.h"

#include <cstring>
#include <utility>

#include "brumeutils/log_levels.h"
#include "platform/env.h"
#include "xml/child_lookup.h"
#include "xml/document_loading.h"
#include "xml/xml_conversions.h"
#include "xml/xml_document_state.h"
#include "xml/xml_guard.h"
#include "xml/xml_messages.h"
#include "xml/xml_node_text.h"

namespace brume {

using xml_detail::DocumentState;
using xml_detail::kClassName;
using xml_detail::nativeOf;
using xml_detail::runGuarded;
using xml_detail::utf8Of;

namespace {

constexpr char16_t kNodeListIsNull[] = u"getNodeAtIndexFromNodeList ... NodeList is null.";
// getAttrsMapOfNode logs this text too, under the name of getMapFromNode.
constexpr char16_t kNodeIsNull[] = u"getMapFromNode ... Node is null.";
constexpr char16_t kNoAttributes[] = u"Failed to get Attributes from the Node :%d";

}  // namespace

XmlNode XmlNodeList::at(long index) const {
  if (index < 0 || index >= size()) return XmlNode();
  const pugi::xpath_node& item = nodes_[static_cast<size_t>(index)];
  // pugixml's node() is empty for an attribute match, so the handle takes the owner element from
  // parent().
  if (item.attribute()) return XmlNode(document_, item.parent(), item.attribute());
  return XmlNode(document_, item.node());
}

XMLParser::XMLParser(LogSink* sink) : sink_(sink) {}

XMLParser::~XMLParser() = default;

// ---- initialisation ----

bool XMLParser::parseOwnedBytes(String&& bytes, pugi::xml_encoding encoding) {
  auto state = std::make_shared<DocumentState>();
  // Parsing goes into a new state, so a failure leaves document_ untouched. On success older
  // handles keep the previous document alive through their own shared_ptr.
  if (!xml_detail::parseInto(*state, std::move(bytes), encoding)) return false;
  document_ = std::move(state);
  return true;
}

bool XMLParser::parseText(const NativeString& xml) {
  return parseOwnedBytes(utf8Of(xml, sink_), pugi::encoding_utf8);
}

XmlFileStatus XMLParser::readAndParse(const NativeString& path, uint64_t maxFileBytes) {
  auto state = std::make_shared<DocumentState>();
  const XmlFileStatus found =
      xml_detail::loadFileInto(*state, utf8Of(path, sink_), maxFileBytes, &lastSystemError_, sink_);
  if (found == XmlFileStatus::kLoaded) document_ = std::move(state);
  return found;
}

XmlFileStatus XMLParser::loadFile(const NativeString& path, bool reportMissing,
                                  uint64_t maxFileBytes) {
  XmlFileStatus found = XmlFileStatus::kUnreadable;
  // The body returns true whatever the status, so |ran| is false only when an exception was
  // caught; the status itself travels in |found|.
  const bool ran = runGuarded(sink_, 0, xml_detail::kInitWithXMLPathCaught, kLogWarn, [&] {
    found = readAndParse(path, maxFileBytes);
    return true;
  });
  // runGuarded has already logged the exception, so returning here avoids a second message.
  if (!ran) return XmlFileStatus::kUnreadable;
  // 3. Neither worked: the previous document, if any, stays.
  if (found != XmlFileStatus::kLoaded && (found != XmlFileStatus::kMissing || reportMissing)) {
    utilityLogTo(sink_, kLogWarn, kClassName, xml_detail::kFailedToLoad, path.c_str(),
                 lastSystemError_);
  }
  return found;
}

bool XMLParser::initWithXMLPath(const NativeString& path, uint64_t maxFileBytes) {
  return loadFile(path, true, maxFileBytes) == XmlFileStatus::kLoaded;
}

XmlFileStatus XMLParser::loadXMLFile(const NativeString& path) {
  return loadFile(path, false, kXmlFileMaxBytes);
}

// A failed conversion to UTF-8 throws DomError inside the guard, so that case, unlike a failed
// parse, is logged.
bool XMLParser::initWithXMLString(const NativeString& xml) {
  return runGuarded(sink_, 0, xml_detail::kInitWithXMLStringCaught, kLogWarn,
                    [&] { return parseText(xml); });
}

// ---- queries ----

std::vector<pugi::xpath_node> XMLParser::select(const NativeString& query) const {
  // Throws for an expression that is not valid XPath; the next line throws for one that yields no
  // node set, such as "count(//a)".
  const pugi::xpath_query compiled(utf8Of(query, sink_).c_str());
  pugi::xpath_node_set found = compiled.evaluate_node_set(document_->document);
  // XPath results may come unsorted or in reverse order, while the search below and the callers
  // that take the first match need document order.
  if (found.type() != pugi::xpath_node_set::type_sorted) found.sort();
  // The holder is the document's last child, so detached nodes can only form the end of
  // a list in document order: find where they start without testing every node.
  size_t visible = found.size();
  if (document_->holder) {
    // Matches before |low| are visible and those from |visible| on are hidden. With 5 matches of
    // which the last 2 are hidden, |middle| is 2, 4 and 3, |low| becomes 3, |visible| goes 5, 4,
    // 3, and 3 matches remain.
    size_t low = 0;
    while (low < visible) {
      const size_t middle = low + (visible - low) / 2;
      if (document_->isHidden(found[middle])) {
        visible = middle;
      } else {
        low = middle + 1;
      }
    }
  }
  return std::vector<pugi::xpath_node>(found.begin(), found.begin() + visible);
}

XmlNodeList XMLParser::makeList(std::vector<pugi::xpath_node> nodes) const {
  XmlNodeList list;
  if (nodes.empty()) return list;
  // The list shares ownership, because its nodes are bare pointers into this document.
  list.document_ = document_;
  list.nodes_ = std::move(nodes);
  return list;
}

bool XMLParser::matchesOf(const NativeString& query, std::vector<pugi::xpath_node>& found) {
  // The guard's result is not needed: after an exception |found| is as the caller passed it, so
  // callers pass an empty vector and get false.
  runGuarded(sink_, lastSystemError_, xml_detail::kNodeExistsCaught, kLogWarn, [&] {
    found = select(query);
    return true;
  });
  return !found.empty();
}

bool XMLParser::nodeExistsXQuery(const NativeString& query) {
  // Being uninitialised is answered without a message here, unlike in stringValueForXQuery.
  if (!document_) return false;
  std::vector<pugi::xpath_node> found;
  return matchesOf(query, found);
}

bool XMLParser::stringValueForXQuery(const NativeString& query, NativeString& value) {
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kStringValueNotInitialized);
    return false;
  }
  std::vector<pugi::xpath_node> found;
  if (!matchesOf(query, found)) return false;
  return runGuarded(sink_, lastSystemError_, xml_detail::kStringValueCaught, kLogDebug, [&] {
    const XmlNode first = makeList(std::move(found)).at(0);
    // The text is converted in full before the assignment, so a failed conversion leaves |value|
    // as it was.
    value = nativeOf(xml_detail::textOf(*document_, first.native(), first.nativeAttribute()));
    return true;
  });
}

bool XMLParser::stringValueForXQuery(const NativeString& query, String& value) {
  NativeString text;
  if (!stringValueForXQuery(query, text)) return false;
  // False can also mean that a match was found but its text could not be converted.
  return StringUtils::NativeToUTF8(text, value, sink_);
}

XmlNode XMLParser::getNodeForXQuery(const NativeString& query) {
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kGetNodeNotInitialized);
    return XmlNode();
  }
  std::vector<pugi::xpath_node> found;
  if (!matchesOf(query, found)) return XmlNode();
  XmlNode node;
  runGuarded(sink_, lastSystemError_, xml_detail::kGetNodeCaught, kLogWarn, [&] {
    node = makeList(std::move(found)).at(0);
    return true;
  });
  return node;
}

XmlNodeList XMLParser::getNodeListForXQuery(const NativeString& query, long* count) {
  return selectList(query, nullptr, nullptr, count);
}

XmlNodeList XMLParser::getNodeListByAttribute(const NativeString& elementPath,
                                              const NativeString& attributeName,
                                              const NativeString& attributeValue, long* count) {
  return selectList(elementPath, &attributeName, &attributeValue, count);
}

// |attributeName| and |attributeValue| are both null (no filter) or both set; only the name is
// tested before both are dereferenced.
XmlNodeList XMLParser::selectList(const NativeString& query, const NativeString* attributeName,
                                  const NativeString* attributeValue, long* count) {
  // Set before the early returns, so that they leave 0 behind.
  if (count != nullptr) *count = 0;
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kGetNodeListNotInitialized);
    return XmlNodeList();
  }
  std::vector<pugi::xpath_node> nodes;
  if (!matchesOf(query, nodes)) return XmlNodeList();
  XmlNodeList list;
  runGuarded(sink_, lastSystemError_, xml_detail::kGetNodeListCaught, kLogWarn, [&] {
    if (attributeName != nullptr) {
      // Compared as values: the name and the value never become part of an expression.
      const String name = utf8Of(*attributeName, sink_);
      const String wanted = utf8Of(*attributeValue, sink_);
      std::vector<pugi::xpath_node> matching;
      for (const pugi::xpath_node& node : nodes) {
        // A match that is itself an attribute has an empty node() and so never passes the filter.
        const pugi::xml_attribute attribute = node.node().attribute(name.c_str());
        // An element without the attribute is left out even when |wanted| is empty, unlike in
        // getChildElementsByAttribute.
        if (attribute && wanted == attribute.value()) matching.push_back(node);
      }
      nodes = std::move(matching);
    }
    list = makeList(std::move(nodes));
    return true;
  });
  // |list| is filled by the last step of the guarded body, so after an exception the count is 0.
  if (count != nullptr) *count = list.size();
  return list;
}

XmlNodeList XMLParser::getChildElementsByAttribute(const XmlNode& parent, const char* elementName,
                                                   const char* attributeName,
                                                   const String& attributeValue) {
  // An attribute handle is refused because its native() is the owner element, whose children would
  // be searched instead.
  if (!document_ || !parent || parent.isAttribute()) return XmlNodeList();
  std::vector<pugi::xpath_node> found;
  runGuarded(sink_, lastSystemError_, xml_detail::kGetNodeListCaught, kLogWarn, [&] {
    for (pugi::xml_node child = parent.native().child(elementName); child;
         child = child.next_sibling(elementName)) {
      if (xml_detail::hasAttributeValue(child, attributeName, attributeValue)) {
        found.emplace_back(child);
      }
    }
    return true;
  });
  return makeList(std::move(found));
}

XmlNode XMLParser::getNodeAtIndexFromNodeList(const XmlNodeList& list, long index) {
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kGetNodeListNotInitialized);
    return XmlNode();
  }
  if (!list) {
    utilityLogTo(sink_, kLogDebug, kClassName, kNodeListIsNull);
    return XmlNode();
  }
  return list.at(index);
}

bool XMLParser::getTextAtIndexFromNodeList(const XmlNodeList& list, long index,
                                           NativeString& text) {
  if (!document_ || !list) return false;
  // An index out of range gives an empty handle, for which getTextOfNode returns false.
  return getTextOfNode(list.at(index), text);
}

// ---- reading nodes ----

bool XMLParser::getTextOfNode(const XmlNode& node, NativeString& text) {
  // document_ is not tested: the text is read through the handle's own document, which works after
  // the parser has loaded another.
  if (!node) return false;
  return runGuarded(sink_, lastSystemError_, xml_detail::kGetNodeListCaught, kLogWarn, [&] {
    text = nativeOf(xml_detail::textOf(*node.document_, node.native(), node.nativeAttribute()));
    return true;
  });
}

XmlMap XMLParser::getAttrsMapOfNode(const XmlNode& node) {
  XmlMap map;
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kGetAttrsMapNotInitialized);
    return map;
  }
  if (!node) {
    utilityLogTo(sink_, kLogDebug, kClassName, kNodeIsNull);
    return map;
  }
  // Only elements have an attribute collection.
  if (node.isAttribute() || node.native().type() != pugi::node_element) {
    utilityLogTo(sink_, kLogDebug, kClassName, kNoAttributes, 0);
    return map;
  }
  runGuarded(sink_, lastSystemError_, xml_detail::kGetAttrsMapCaught, kLogWarn, [&] {
    for (const pugi::xml_attribute& attribute : node.native().attributes()) {
      // emplace keeps the first value of a repeated name. An exception ends the loop, and the map
      // is returned with what it has so far.
      map.emplace(nativeOf(attribute.name()), nativeOf(attribute.value()));
    }
    return true;
  });
  return map;
}

XmlMap XMLParser::getMapFromNode(const XmlNode& node) {
  XmlMap map;
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kGetMapNotInitialized);
    return map;
  }
  if (!node) {
    utilityLogTo(sink_, kLogDebug, kClassName, kNodeIsNull);
    return map;
  }
  // Without this an attribute handle would list the children of its owner element.
  if (node.isAttribute()) return map;
  // The handle's own document, because the holder to skip is the one in that tree.
  const DocumentState& state = *node.document_;
  runGuarded(sink_, lastSystemError_, xml_detail::kGetMapCaught, kLogWarn, [&] {
    for (pugi::xml_node child = node.native().first_child(); child; child = child.next_sibling()) {
      // Met only when |node| is the document node, whose child the holder is.
      if (child == state.holder) continue;
      // Children a = "", a = "1", a = "2" give a = "1": the empty text is skipped before it can
      // take the name, and emplace ignores the later one.
      const String text = xml_detail::textOf(state, child);
      // Names are kept whole, however long.
      if (!text.empty()) map.emplace(nativeOf(xml_detail::nodeNameOf(child)), nativeOf(text));
    }
    return true;
  });
  return map;
}

bool XMLParser::getRootNode(XmlNode& root) {
  // Clears a handle left from an earlier call, so that false never comes with an old root.
  root.reset();
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kGetRootNotInitialized);
    return false;
  }
  const pugi::xml_node element = document_->rootElement();
  if (element) root = XmlNode(document_, element);
  return true;
}

}  // namespace brume
