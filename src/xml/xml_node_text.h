#pragma once
// Reading a node the way the platform DOM's `text` and `nodeName` read it.
#include <pugixml.hpp>

#include "brumeutils/strings.h"
#include "xml/xml_document_state.h"

namespace brume {
namespace xml_detail {

// The text of |node| (UTF-8): for an element or the document node, the text and CDATA
// of all its descendants concatenated in document order (no whitespace is trimmed or
// collapsed); for a text, CDATA, comment or processing instruction, its own content;
// for |attribute| when given, its value. Walks the tree without recursion, so any depth
// is fine, and leaves out the detached-node holder.
String textOf(const DocumentState& state, pugi::xml_node node,
              pugi::xml_attribute attribute = pugi::xml_attribute());

// The DOM node name: element and attribute names, "#text", "#cdata-section",
// "#comment", "#document", a processing instruction's target.
String nodeNameOf(pugi::xml_node node);

// True when |name| is an XML name (letters, digits, ".", "-", "_", ":", any non-ASCII
// character; not starting with a digit, ".", or "-"; not empty).
bool isXmlName(const String& name);

}  // namespace xml_detail
}  // namespace brume
