// XMLParser: building, attaching, deleting and setting nodes, and saving the document.
#include <cstring>
#include <utility>

#include "brumeutils/log_levels.h"
#include "platform/atomic_file_writer.h"
#include "xml/xml_conversions.h"
#include "xml/xml_document_state.h"
#include "xml/xml_guard.h"
#include "xml/xml_messages.h"
#include "xml/xml_node_text.h"
#include "xml/xml_parser.h"

namespace brume {

using xml_detail::DocumentState;
using xml_detail::DomError;
using xml_detail::kClassName;
using xml_detail::runGuarded;
using xml_detail::utf8Of;

namespace {

constexpr char16_t kAddChildNodeIsNull[] = u"addChildToNode ... newNode or node is null!";
constexpr char16_t kDeleteNodeIsNull[] = u"Error in deleteNode node is null!";
constexpr char16_t kSetValueNoNode[] = u" setValueForXQuery... Node does not exists";
constexpr char16_t kSetValueNoNodePointer[] =
    u" setValueForXQuery... failed in getting node pointer";
constexpr char16_t kAddAttributeFailed[] = u"Error Occured. com error:%x system error:%d\n";

constexpr char kCarriageReturnReference[] = "&#13;";

// Saved as UTF-8, without a declaration and without added formatting.
constexpr unsigned kSaveFormat = pugi::format_raw | pugi::format_no_declaration;

void require(bool condition, unsigned code = xml_detail::kComErrorFail) {
  if (!condition) throw DomError{code};
}

// What the DOM lets a node of |parent|'s kind hold.
bool mayHoldChild(const DocumentState& state, pugi::xml_node parent, pugi::xml_node child) {
  const pugi::xml_node_type kind = child.type();
  if (parent.type() == pugi::node_element) {
    return kind == pugi::node_element || kind == pugi::node_pcdata || kind == pugi::node_cdata ||
           kind == pugi::node_comment || kind == pugi::node_pi;
  }
  if (parent.type() == pugi::node_document) {
    // One document element at most; no text at the top level.
    if (kind == pugi::node_element) {
      const pugi::xml_node root = state.rootElement();
      return !root || root == child;
    }
    return kind == pugi::node_comment || kind == pugi::node_pi;
  }
  return false;
}

// Collects the serialised document. The library writes a CR in a text as it is, and the
// parser (any XML parser) reads every line end back as LF, so a CR is written as the
// character reference "&#13;", which reads back as CR. Attribute values already have their
// CRs written as references, and comments, CDATA and instructions never hold one: their
// line ends were normalised when they were read.
struct StringWriter : pugi::xml_writer {
  void write(const void* data, size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    const char* end = bytes + size;
    for (const char* cr; (cr = static_cast<const char*>(std::memchr(bytes, '\r', end - bytes)));
         bytes = cr + 1) {
      text.append(bytes, cr).append(kCarriageReturnReference);
    }
    text.append(bytes, end);
  }
  String text;
};

bool isInside(pugi::xml_node node, pugi::xml_node ancestor) {
  for (pugi::xml_node up = node; up; up = up.parent()) {
    if (up == ancestor) return true;
  }
  return false;
}

// Moves |node| under |parent| as its last child, keeping the holder the document's last
// child.
void moveToEnd(DocumentState& state, pugi::xml_node parent, pugi::xml_node node) {
  pugi::xml_node moved;
  if (parent == state.document && state.holder && node != state.holder) {
    moved = parent.insert_move_before(node, state.holder);
  } else {
    moved = parent.append_move(node);
  }
  require(static_cast<bool>(moved));
}

// Replaces all content of |node| with one text node holding |value| (none for ""). The
// old children are detached, not freed, so that handles to them stay valid.
void replaceText(DocumentState& state, const XmlNode& node, const String& value) {
  if (node.isAttribute()) {
    require(node.nativeAttribute().set_value(value.c_str()), xml_detail::kComErrorOutOfMemory);
    return;
  }
  pugi::xml_node target = node.native();
  switch (target.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
      require(target.set_value(value.c_str()), xml_detail::kComErrorOutOfMemory);
      return;
    case pugi::node_element:
      break;
    default:
      throw DomError{};
  }
  while (pugi::xml_node child = target.first_child()) {
    moveToEnd(state, state.ensureHolder(), child);
  }
  if (value.empty()) return;
  pugi::xml_node text = target.append_child(pugi::node_pcdata);
  require(text && text.set_value(value.c_str()), xml_detail::kComErrorOutOfMemory);
}

}  // namespace

bool XMLParser::createNodeWithNameAndValue(const NativeString& name, const NativeString& value,
                                           XmlNode& node) {
  node.reset();
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kGetRootNotInitialized);
    return false;
  }
  return runGuarded(sink_, lastSystemError_, xml_detail::kCreateNodeCaught, kLogWarn, [&] {
    const String elementName = utf8Of(name, sink_);
    require(xml_detail::isXmlName(elementName));
    // Created detached: it lives in the holder until it is attached.
    pugi::xml_node element = document_->ensureHolder().append_child(pugi::node_element);
    require(element && element.set_name(elementName.c_str()), xml_detail::kComErrorOutOfMemory);
    XmlNode created(document_, element);
    replaceText(*document_, created, utf8Of(value, sink_));
    node = created;
    return true;
  });
}

bool XMLParser::addAttributeToNode(const XmlNode& element, const NativeString& name,
                                   const NativeString& value) {
  if (!document_ || !element) {
    utilityLogTo(sink_, kLogError, kClassName, xml_detail::kXmlDocNotInitialized);
    return false;
  }
  try {
    const String attributeName = utf8Of(name, sink_);
    pugi::xml_node target = element.native();
    require(!element.isAttribute() && target.type() == pugi::node_element &&
            xml_detail::isXmlName(attributeName));
    pugi::xml_attribute attribute = target.attribute(attributeName.c_str());
    if (!attribute) attribute = target.append_attribute(attributeName.c_str());
    require(attribute && attribute.set_value(utf8Of(value, sink_).c_str()),
            xml_detail::kComErrorOutOfMemory);
    return true;
  } catch (const DomError& error) {
    utilityLogTo(sink_, kLogError, kClassName, kAddAttributeFailed, error.code, lastSystemError_);
  } catch (const std::bad_alloc&) {
    utilityLogTo(sink_, kLogError, kClassName, kAddAttributeFailed,
                 xml_detail::kComErrorOutOfMemory, lastSystemError_);
  }
  return false;
}

bool XMLParser::addChildToNode(const XmlNode& newNode, const XmlNode& parent) {
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kAddChildNotInitialized);
    return false;
  }
  if (!newNode || !parent) {
    utilityLogTo(sink_, kLogDebug, kClassName, kAddChildNodeIsNull);
    return false;
  }
  return runGuarded(sink_, lastSystemError_, xml_detail::kAddChildCaught, kLogWarn, [&] {
    // Both in one document, neither an attribute, and no node under itself.
    require(newNode.document_ == parent.document_ && !newNode.isAttribute() &&
            !parent.isAttribute());
    DocumentState& state = *parent.document_;
    const pugi::xml_node child = newNode.native();
    const pugi::xml_node target = parent.native();
    require(child != state.holder && target != state.holder && !isInside(target, child));
    require(mayHoldChild(state, target, child));
    moveToEnd(state, target, child);
    state.dropHolderIfEmpty();
    return true;
  });
}

bool XMLParser::deleteNode(const XmlNode& node) {
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kDeleteNodeNotInitialized);
    return false;
  }
  if (!node) {
    utilityLogTo(sink_, kLogDebug, kClassName, kDeleteNodeIsNull);
    return false;
  }
  DocumentState& state = *node.document_;
  // An attribute, the document node and a node never attached have no parent.
  if (node.isAttribute() || state.isDetached(node.native())) return false;
  return runGuarded(sink_, lastSystemError_, xml_detail::kDeleteNodeCaught, kLogWarn, [&] {
    moveToEnd(state, state.ensureHolder(), node.native());
    return true;
  });
}

bool XMLParser::setValueForXQuery(const NativeString& query, const NativeString& value) {
  if (!document_) {
    utilityLogTo(sink_, kLogDebug, kClassName, xml_detail::kSetValueNotInitialized,
                 lastSystemError_);
    return false;
  }
  return runGuarded(sink_, lastSystemError_, xml_detail::kSetValueCaught, kLogWarn, [&] {
    const XmlNodeList list = makeList(select(query));
    if (!list) {
      utilityLogTo(sink_, kLogDebug, kClassName, kSetValueNoNode);
      return false;
    }
    replaceText(*document_, list.at(0), utf8Of(value, sink_));
    return true;
  });
}

bool XMLParser::setTextOfNode(const XmlNode& node, const NativeString& value) {
  if (!node) {
    utilityLogTo(sink_, kLogDebug, kClassName, kSetValueNoNodePointer);
    return false;
  }
  return runGuarded(sink_, lastSystemError_, xml_detail::kSetValueCaught, kLogWarn, [&] {
    replaceText(*node.document_, node, utf8Of(value, sink_));
    return true;
  });
}

bool XMLParser::writeXMLToFile(const NativeString& path) {
  return writeXMLToFile(path, platform::Access::kUsual);
}

bool XMLParser::writeXMLToFile(const NativeString& path, platform::Access access) {
  bool written = false;
  if (document_) {
    try {
      // 1. Serialise every top-level node but the holder, in order, exactly as held.
      StringWriter bytes;
      for (pugi::xml_node child = document_->document.first_child(); child;
           child = child.next_sibling()) {
        if (child != document_->holder) child.print(bytes, "", kSaveFormat, pugi::encoding_utf8);
      }
      // 2. Replace the file in one step.
      const platform::Status status =
          platform::writeFileAtomically(utf8Of(path, sink_), bytes.text, access);
      lastSystemError_ = status.code();
      written = status.isOk();
    } catch (const std::exception&) {
      written = false;
    } catch (const DomError&) {
      written = false;
    }
  }
  if (!written) utilityLogTo(sink_, kLogError, kClassName, xml_detail::kWriteFailed, path.c_str());
  return written;
}

}  // namespace brume
