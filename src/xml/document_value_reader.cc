#include "xml/document_value_reader.h"

#include <cstring>

#include "brumeutils/log_levels.h"
#include "xml/child_lookup.h"
#include "xml/document_loading.h"
#include "xml/xml_conversions.h"
#include "xml/xml_guard.h"
#include "xml/xml_messages.h"
#include "xml/xml_parser.h"

namespace brume {
namespace {

// The value the query selects in a loaded document. REQUIRES: inside runGuarded.
bool findValue(const xml_detail::DocumentState& state, const ChildTextQuery& query,
               NativeString& text) {
  const pugi::xml_node root = state.rootElement();
  if (std::strcmp(root.name(), query.rootName) != 0) return false;
  const pugi::xml_node last = xml_detail::lastChildWithAttribute(
      root, query.elementName, query.attributeName, query.attributeValue);
  if (!last) return false;
  text = xml_detail::nativeTextOf(state, last);
  return true;
}

}  // namespace

XmlFileStatus readLastChildText(const NativeString& path, const ChildTextQuery& query,
                                NativeString& text, bool& found) {
  found = false;
  xml_detail::DocumentState state;
  int systemError = 0;
  XmlFileStatus loaded = XmlFileStatus::kUnreadable;
  // 1. The document, as loadXMLFile reads it.
  const bool ran =
      xml_detail::runGuarded(nullptr, 0, xml_detail::kInitWithXMLPathCaught, kLogWarn, [&] {
        loaded = xml_detail::loadFileInto(state, xml_detail::utf8Of(path, nullptr),
                                          kXmlFileMaxBytes, &systemError, nullptr);
        return true;
      });
  if (!ran) return XmlFileStatus::kUnreadable;
  if (loaded == XmlFileStatus::kUnreadable || loaded == XmlFileStatus::kUnparsable) {
    utilityLog(kLogWarn, xml_detail::kClassName, xml_detail::kFailedToLoad, path.c_str(),
               systemError);
  }
  if (loaded != XmlFileStatus::kLoaded) return loaded;
  // 2. The value.
  found = xml_detail::runGuarded(nullptr, systemError, xml_detail::kGetNodeListCaught, kLogWarn,
                                 [&] { return findValue(state, query, text); });
  return loaded;
}

}  // namespace brume
