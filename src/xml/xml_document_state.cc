/*
 * Creates, tests and removes the hidden element under which detached nodes live. The tests compare
 * nodes with |holder|, so it must be reset as soon as its element is removed.
 */
#include "xml/xml_document_state.h"

namespace brume {
namespace xml_detail {

pugi::xml_node DocumentState::ensureHolder() {
  // Appended, not prepended: XMLParser::select relies on hidden nodes coming last in document
  // order.
  if (!holder) holder = document.append_child(pugi::node_element);
  return holder;
}

void DocumentState::dropHolderIfEmpty() {
  if (holder && !holder.first_child()) {
    document.remove_child(holder);
    holder = pugi::xml_node();
  }
}

bool DocumentState::isHidden(pugi::xml_node node) const {
  if (!holder) return false;
  if (node == holder) return true;
  // Only detached nodes can be under the holder; with none, the walk is not needed.
  if (!holder.first_child()) return false;
  for (pugi::xml_node up = node.parent(); up; up = up.parent()) {
    if (up == holder) return true;
  }
  return false;
}

bool DocumentState::isHidden(const pugi::xpath_node& node) const {
  return isHidden(node.attribute() ? node.parent() : node.node());
}

bool DocumentState::isDetached(pugi::xml_node node) const {
  pugi::xml_node parent = node.parent();
  // The document node has no parent and so counts as detached too.
  return !parent || parent == holder;
}

pugi::xml_node DocumentState::rootElement() const {
  for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && child != holder) return child;
  }
  return pugi::xml_node();
}

}  // namespace xml_detail
}  // namespace brume
