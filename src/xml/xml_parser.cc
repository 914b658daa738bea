// XMLParser: initialisation, queries and reading. Editing and saving are in
// xml_parser_edit.cc.
#include "xml/xml_parser.h"

#include <utility>

#include "brumeutils/log_levels.h"
#include "platform/env.h"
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

constexpr char16_t kFailedToLoad[] = u"Failed to load xml %s. system error:%d";
constexpr char16_t kNodeListIsNull[] = u"getNodeAtIndexFromNodeList ... NodeList is null.";
constexpr char16_t kNodeIsNull[] = u"getMapFromNode ... Node is null.";
constexpr char16_t kNoAttributes[] = u"Failed to get Attributes from the Node :%d";

// As the platform DOM keeps them: comments and processing instructions. Whitespace-only
// text is kept where it is an element's only content (a value of blanks) and dropped
// between elements. The DOCTYPE is parsed only to be refused.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_ws_pcdata_single | pugi::parse_doctype;

constexpr unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

// pugixml accepts a DOCTYPE (whose entities it never expands) and several top-level
// elements; neither is a document this system reads.
bool isAcceptedDocument(const pugi::xml_document& document) {
  int elements = 0;
  for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_doctype) return false;
    if (child.type() == pugi::node_element) ++elements;
  }
  return elements == 1;
}

// The file's bytes read as UTF-8 text: the byte-order mark dropped, ill-formed sequences
// as U+FFFD.
NativeString readAsUtf8Text(const String& bytes) {
  const bool bom =
      bytes.size() >= 3 && bytes.compare(0, 3, reinterpret_cast<const char*>(kUtf8Bom), 3) == 0;
  return nativeOf(bom ? bytes.substr(3) : bytes);
}

}  // namespace

XmlNode XmlNodeList::at(long index) const {
  if (index < 0 || index >= size()) return XmlNode();
  const pugi::xpath_node& item = nodes_[static_cast<size_t>(index)];
  if (item.attribute()) return XmlNode(document_, item.parent(), item.attribute());
  return XmlNode(document_, item.node());
}

XMLParser::XMLParser(LogSink* sink) : sink_(sink) {}

XMLParser::~XMLParser() = default;

// ---- initialisation ----

bool XMLParser::parseDocument(const void* data, size_t size, pugi::xml_encoding encoding) {
  auto state = std::make_shared<DocumentState>();
  const pugi::xml_parse_result result =
      state->document.load_buffer(data, size, kParseOptions, encoding);
  if (result.status == pugi::status_out_of_memory) {
    throw xml_detail::DomError{xml_detail::kComErrorOutOfMemory};
  }
  if (!result || !isAcceptedDocument(state->document)) return false;
  document_ = std::move(state);
  return true;
}

bool XMLParser::parseText(const NativeString& xml) {
  const String utf8 = utf8Of(xml, sink_);
  return parseDocument(utf8.data(), utf8.size(), pugi::encoding_utf8);
}

bool XMLParser::initWithXMLPath(const NativeString& path) {
  bool loaded = false;
  const bool ran = runGuarded(sink_, 0, xml_detail::kInitWithXMLPathCaught, kLogWarn, [&] {
    // 1. Read the file and parse it as a document (its encoding from its byte-order mark
    //    or declaration).
    String bytes;
    const platform::Status status = platform::env().readFile(utf8Of(path, sink_), &bytes);
    lastSystemError_ = status.code();
    if (!status) return true;
    loaded = parseDocument(bytes.data(), bytes.size(), pugi::encoding_auto);
    // 2. Otherwise read it as UTF-8 text and parse that text.
    if (!loaded) loaded = parseText(readAsUtf8Text(bytes));
    return true;
  });
  if (!ran) return false;
  // 3. Neither worked: the previous document, if any, stays.
  if (!loaded) {
    utilityLogTo(sink_, kLogWarn, kClassName, kFailedToLoad, path.c_str(), lastSystemError_);
  }
  return loaded;
}

bool XMLParser::initWithXMLString(const NativeString& xml) {
  return runGuarded(sink_, 0, xml_detail::kInitWithXMLStringCaught, kLogWarn,
                    [&] { return parseText(xml); });
}

// ---- queries ----

std::vector<pugi::xpath_node> XMLParser::select(const NativeString& query) const {
  const pugi::xpath_query compiled(utf8Of(query, sink_).c_str());
  pugi::xpath_node_set found = compiled.evaluate_node_set(document_->document);
  if (found.type() != pugi::xpath_node_set::type_sorted) found.sort();
  // The holder is the document's last child, so detached nodes can only form the end of
  // a list in document order: find where they start without testing every node.
  size_t visible = found.size();
  if (document_->holder) {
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
  list.document_ = document_;
  list.nodes_ = std::move(nodes);
  return list;
}

bool XMLParser::matchesOf(const NativeString& query, std::vector<pugi::xpath_node>& found) {
  runGuarded(sink_, lastSystemError_, xml_detail::kNodeExistsCaught, kLogWarn, [&] {
    found = select(query);
    return true;
  });
  return !found.empty();
}

bool XMLParser::nodeExistsXQuery(const NativeString& query) {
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
    value = nativeOf(xml_detail::textOf(*document_, first.native(), first.nativeAttribute()));
    return true;
  });
}

bool XMLParser::stringValueForXQuery(const NativeString& query, String& value) {
  NativeString text;
  if (!stringValueForXQuery(query, text)) return false;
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

XmlNodeList XMLParser::selectList(const NativeString& query, const NativeString* attributeName,
                                  const NativeString* attributeValue, long* count) {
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
        const pugi::xml_attribute attribute = node.node().attribute(name.c_str());
        if (attribute && wanted == attribute.value()) matching.push_back(node);
      }
      nodes = std::move(matching);
    }
    list = makeList(std::move(nodes));
    return true;
  });
  if (count != nullptr) *count = list.size();
  return list;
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
  return getTextOfNode(list.at(index), text);
}

// ---- reading nodes ----

bool XMLParser::getTextOfNode(const XmlNode& node, NativeString& text) {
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
  if (node.isAttribute()) return map;
  const DocumentState& state = *node.document_;
  runGuarded(sink_, lastSystemError_, xml_detail::kGetMapCaught, kLogWarn, [&] {
    for (pugi::xml_node child = node.native().first_child(); child; child = child.next_sibling()) {
      if (child == state.holder) continue;
      const String text = xml_detail::textOf(state, child);
      // Names are kept whole, however long.
      if (!text.empty()) map.emplace(nativeOf(xml_detail::nodeNameOf(child)), nativeOf(text));
    }
    return true;
  });
  return map;
}

bool XMLParser::getRootNode(XmlNode& root) {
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
