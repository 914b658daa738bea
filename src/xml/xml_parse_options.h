#pragma once
// How every document of the XML layer is parsed, and which parsed documents it accepts.
#include <pugixml.hpp>

namespace brume {
namespace xml_detail {

// As the platform DOM keeps them: comments and processing instructions. Whitespace-only
// text is kept where it is an element's only content (a value of blanks) and dropped
// between elements. The DOCTYPE is parsed only to be refused.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_ws_pcdata_single | pugi::parse_doctype;

// pugixml accepts a DOCTYPE (whose entities it never expands) and several top-level
// elements; neither is a document this system reads.
inline bool isAcceptedDocument(const pugi::xml_document& document) {
  int elements = 0;
  for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_doctype) return false;
    if (child.type() == pugi::node_element) ++elements;
  }
  return elements == 1;
}

}  // namespace xml_detail
}  // namespace brume
