#include "xml/child_lookup.h"

#include <cstring>

#include "xml/xml_conversions.h"
#include "xml/xml_node_text.h"

namespace brume {
namespace xml_detail {

bool hasAttributeValue(pugi::xml_node child, const char* attributeName,
                       const String& attributeValue) {
  const pugi::xml_attribute attribute = child.attribute(attributeName);
  return std::strcmp(attribute ? attribute.value() : "", attributeValue.c_str()) == 0;
}

pugi::xml_node lastChildWithAttribute(pugi::xml_node parent, const char* elementName,
                                      const char* attributeName, const String& attributeValue) {
  pugi::xml_node last;
  for (pugi::xml_node child = parent.child(elementName); child;
       child = child.next_sibling(elementName)) {
    if (hasAttributeValue(child, attributeName, attributeValue)) last = child;
  }
  return last;
}

NativeString nativeTextOf(const DocumentState& state, pugi::xml_node element) {
  const pugi::xml_node only = element.first_child();
  if (only.type() == pugi::node_pcdata && !only.next_sibling()) return nativeOf(only.value());
  return nativeOf(textOf(state, element));
}

}  // namespace xml_detail
}  // namespace brume
