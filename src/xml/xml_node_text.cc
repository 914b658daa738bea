/*
 * Turns pugixml nodes into the text and names a DOM caller expects, and checks names. textOf
 * returns a leaf's own value, takes a shortcut for an element with a single text, and otherwise
 * walks the subtree with nextInSubtree, which climbs by parent links instead of recursing. The
 * walk needs the DocumentState to recognise the holder and step over it.
 */
#include "xml/xml_node_text.h"

namespace brume {
namespace xml_detail {
namespace {

constexpr char kTextName[] = "#text";
constexpr char kCdataName[] = "#cdata-section";
constexpr char kCommentName[] = "#comment";
constexpr char kDocumentName[] = "#document";

bool isTextLike(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The node after |node| in document order within |top|'s subtree, not descending into
// |node| when |descend| is false; empty at the end.
pugi::xml_node nextInSubtree(pugi::xml_node node, pugi::xml_node top, bool descend) {
  if (descend && node.first_child()) return node.first_child();
  // Say a holds b and then text y, and b holds text x: from x the climb reaches b and returns y;
  // from y it reaches |top| a and ends.
  while (node && node != top) {
    if (node.next_sibling()) return node.next_sibling();
    node = node.parent();
  }
  return pugi::xml_node();
}

}  // namespace

String textOf(const DocumentState& state, pugi::xml_node node, pugi::xml_attribute attribute) {
  if (attribute) return attribute.value();
  switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
      return node.value();
    case pugi::node_element:
    case pugi::node_document:
      break;
    default:
      // An empty node, a declaration or a DOCTYPE has no text.
      return String();
  }
  // The usual element holds one text and nothing else.
  const pugi::xml_node first = node.first_child();
  if (first.type() == pugi::node_pcdata && !first.next_sibling()) return first.value();
  String text;
  pugi::xml_node current = first;
  while (current) {
    const bool hidden = current == state.holder;
    if (!hidden && isTextLike(current)) text += current.value();
    // Not descending into the holder skips all the detached nodes at once.
    current = nextInSubtree(current, node, !hidden);
  }
  return text;
}

String nodeNameOf(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      return kTextName;
    case pugi::node_cdata:
      return kCdataName;
    case pugi::node_comment:
      return kCommentName;
    case pugi::node_document:
      return kDocumentName;
    default:
      return node.name();
  }
}

bool isXmlName(const String& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool start =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    const bool other = (c >= '0' && c <= '9') || c == '.' || c == '-';
    // "a1" passes; "1a" fails at once, since a digit counts only after the first character.
    if (!(start || (i > 0 && other))) return false;
  }
  return true;
}

}  // namespace xml_detail
}  // namespace brume
