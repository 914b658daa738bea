#pragma once
// Finding a child element by the value of an attribute, in one pass and without a query,
// and reading its text: the steps XMLParser's lookups by value and the document value
// reader share.
#include <pugixml.hpp>

#include "brumeutils/strings.h"
#include "xml/xml_document_state.h"

namespace brume {
namespace xml_detail {

// Whether |child| has |attributeName| equal to |attributeValue| byte for byte (UTF-8); a
// child without the attribute counts as having it empty.
// REQUIRES: |attributeValue| holds no NUL.
bool hasAttributeValue(pugi::xml_node child, const char* attributeName,
                       const String& attributeValue);

// The last child of |parent| named |elementName| that hasAttributeValue; empty for none.
pugi::xml_node lastChildWithAttribute(pugi::xml_node parent, const char* elementName,
                                      const char* attributeName, const String& attributeValue);

// The text of |element| (as textOf reads it), converted to UTF-16; a lone text child is
// converted where it lies. Throws DomError when memory runs out.
NativeString nativeTextOf(const DocumentState& state, pugi::xml_node element);

}  // namespace xml_detail
}  // namespace brume
