#include "xml/child_element_texts.h"

#include <cstring>
#include <utility>

#include <pugixml.hpp>

#include "brumeutils/log_levels.h"
#include "brumeutils/utf.h"
#include "xml/character_references.h"
#include "xml/flat_child_texts.h"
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
  // The usual element holds one text and nothing else.
  const pugi::xml_node only = element.first_child();
  if (only.type() == pugi::node_pcdata && !only.next_sibling()) {
    return xml_detail::decodeCharacterReferences(only.value());
  }
  String text;
  for (pugi::xml_node node = element.first_child(); node; node = nextUnder(node, element)) {
    if (node.type() == pugi::node_pcdata)
      text += xml_detail::decodeCharacterReferences(node.value());
    if (node.type() == pugi::node_cdata) text += node.value();
  }
  return text;
}

// Visits the document once, in document order (the library's own walk, one call a node),
// and takes the text of each wanted element the first time one is met. In document order
// a node's parent is the node last visited one level up, so whether it is an element named
// |parent| is known from the level above.
class FirstTexts : public pugi::xml_tree_walker {
 public:
  FirstTexts(const char* parent, const char* const* names, size_t count,
             std::optional<NativeString>* texts)
      : parent_(parent), names_(names), count_(count), texts_(texts), missing_(count) {}

  bool for_each(pugi::xml_node& node) override {
    const size_t level = static_cast<size_t>(depth());
    if (parentAt_.size() <= level) parentAt_.resize(level + 1);
    parentAt_[level] = false;
    if (node.type() != pugi::node_element) return true;
    const char* name = node.name();
    parentAt_[level] = std::strcmp(name, parent_) == 0;
    if (level == 0 || !parentAt_[level - 1]) return true;
    for (size_t i = 0; i < count_; ++i) {
      if (!texts_[i] && name[0] == names_[i][0] && std::strcmp(name, names_[i]) == 0) {
        texts_[i] = generalizedUtf8ToUtf16(textOf(node));  // NULs and lone surrogates kept
        return --missing_ > 0;
      }
    }
    return true;
  }

 private:
  const char* parent_;
  const char* const* names_;
  size_t count_;
  std::optional<NativeString>* texts_;
  size_t missing_;
  // Per level: whether the node last visited there is |parent_| (a string, so that the few
  // levels of a request body need no allocation).
  std::string parentAt_;
};

}  // namespace

ChildElementTexts::ChildElementTexts(const NativeString& xml, const char* parent,
                                     const char* const* names, size_t count)
    : names_(names), count_(count < kMostNames ? count : kMostNames) {
  // A failure (only a failed allocation) leaves every text absent, as an unparsable body.
  const bool read =
      xml_detail::runGuarded(nullptr, 0, xml_detail::kInitWithXMLStringCaught, kLogWarn, [&] {
        this->read(xml, parent);
        return true;
      });
  if (!read) texts_.fill(std::nullopt);
}

void ChildElementTexts::read(const NativeString& xml, const char* parent) {
  // The plain shape of nearly every body needs no parser.
  if (xml_detail::readFlatChildTexts(xml, parent, names_, count_, texts_.data())) return;
  // Lone surrogates pass the parser in their three-byte form and come back as they were.
  String bytes = utf16ToGeneralizedUtf8(xml);
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer_inplace(&bytes[0], bytes.size(), kRawParseOptions, pugi::encoding_utf8);
  if (result.status == pugi::status_out_of_memory) {
    throw xml_detail::DomError{xml_detail::kComErrorOutOfMemory};
  }
  if (!result || !xml_detail::isAcceptedDocument(document)) return;
  FirstTexts walker(parent, names_, count_, texts_.data());
  document.traverse(walker);
}

const NativeString* ChildElementTexts::text(size_t index) const {
  return index < count_ && texts_[index] ? &*texts_[index] : nullptr;
}

NativeString ChildElementTexts::take(size_t index) {
  if (index >= count_ || !texts_[index]) return NativeString();
  NativeString taken = std::move(*texts_[index]);
  texts_[index]->clear();
  return taken;
}

}  // namespace brume
