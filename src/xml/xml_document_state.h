#pragma once
// The document behind an XMLParser and its handles, and the hidden holder that keeps
// detached nodes alive. pugixml frees a node when it is removed and cannot create a node
// outside the tree, while callers may hold handles to created, deleted or replaced nodes.
// Such nodes are therefore moved under one hidden element, the last child of the
// document node: queries never report it or anything under it, the text of the document
// leaves it out, and saving skips it. It exists only while it has been needed.
#include <pugixml.hpp>

#include <string>

namespace brume {
namespace xml_detail {

struct DocumentState {
  // The bytes a file was parsed from in place; the document's texts point into them.
  std::string buffer;
  pugi::xml_document document;
  // Empty until a node is first detached; always the document node's last child.
  pugi::xml_node holder;

  // The holder, created on first use.
  pugi::xml_node ensureHolder();
  // Removes the holder when nothing is detached any more.
  void dropHolderIfEmpty();
  // True for the holder and every node or attribute under it (detached nodes).
  bool isHidden(pugi::xml_node node) const;
  bool isHidden(const pugi::xpath_node& node) const;
  // True when |node|'s parent is the holder or there is no parent.
  bool isDetached(pugi::xml_node node) const;
  // The first element child of the document node other than the holder.
  pugi::xml_node rootElement() const;
};

}  // namespace xml_detail
}  // namespace brume
