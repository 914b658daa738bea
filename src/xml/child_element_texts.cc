#include "xml/child_element_texts.h"

#include <cstring>

#include <pugixml.hpp>

#include "brumeutils/log_levels.h"
#include "brumeutils/utf.h"
#include "xml/character_references.h"
#include "xml/xml_conversions.h"
#include "xml/xml_guard.h"
#include "xml/xml_messages.h"
#include "xml/xml_parse_options.h"

namespace brume {
namespace {

// References are decoded here, not by the parser, which would end a text at U+0000.
constexpr unsigned kRawParseOptions = xml_detail::kParseOptions & ~pugi::parse_escapes;

// The node after |node| in document order within |top|'s subtree; empty at its end.
pugi::xml_node nextUnder(pugi::xml_node node, pugi::xml_node top) {
  if (node.first_child()) return node.first_child();
  for (; node && node != top; node = node.parent()) {
    if (node.next_sibling()) return node.next_sibling();
  }
  return pugi::xml_node();
}

// The text of |element|'s descendants, texts decoded, CDATA as it stands.
String textOf(pugi::xml_node element) {
  String text;
  for (pugi::xml_node node = element.first_child(); node; node = nextUnder(node, element)) {
    if (node.type() == pugi::node_pcdata)
      text += xml_detail::decodeCharacterReferences(node.value());
    if (node.type() == pugi::node_cdata) text += node.value();
  }
  return text;
}

bool hasParentNamed(pugi::xml_node node, const char* parent) {
  const pugi::xml_node up = node.parent();
  return up.type() == pugi::node_element && std::strcmp(up.name(), parent) == 0;
}

}  // namespace

ChildElementTexts::ChildElementTexts(const NativeString& xml, const char* parent,
                                     std::vector<const char*> names)
    : names_(std::move(names)), texts_(names_.size()) {
  // A failure (only a failed allocation) leaves every text absent, as an unparsable body.
  const bool read =
      xml_detail::runGuarded(nullptr, 0, xml_detail::kInitWithXMLStringCaught, kLogWarn, [&] {
        this->read(xml, parent);
        return true;
      });
  if (!read) texts_.assign(names_.size(), std::nullopt);
}

void ChildElementTexts::read(const NativeString& xml, const char* parent) {
  String bytes = xml_detail::utf8Of(xml, nullptr);
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer_inplace(&bytes[0], bytes.size(), kRawParseOptions, pugi::encoding_utf8);
  if (result.status == pugi::status_out_of_memory) {
    throw xml_detail::DomError{xml_detail::kComErrorOutOfMemory};
  }
  if (!result || !xml_detail::isAcceptedDocument(document)) return;
  size_t missing = names_.size();
  for (pugi::xml_node node = document.first_child(); node && missing > 0;
       node = nextUnder(node, document)) {
    if (node.type() != pugi::node_element || !hasParentNamed(node, parent)) continue;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!texts_[i] && std::strcmp(node.name(), names_[i]) == 0) {
        texts_[i] = utf8ToUtf16(textOf(node));  // NULs kept
        --missing;
      }
    }
  }
}

const NativeString* ChildElementTexts::text(size_t index) const {
  return index < texts_.size() && texts_[index] ? &*texts_[index] : nullptr;
}

}  // namespace brume
