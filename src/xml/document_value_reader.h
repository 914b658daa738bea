#pragma once
// Reading one value of a document file without keeping the document. A lookup that needs
// nothing else of the file is spared the XMLParser's shared document, whose handles may
// outlive it. The file is loaded as XMLParser::loadXMLFile loads it, with the same
// messages (class "XMLParser", to the utility log sink), and the value found as
// getTextOfLastChildByAttribute finds it under the document element.
#include "brumeutils/strings.h"
#include "xml/xml_parser.h"

namespace brume {

// Which child of the document element holds the value.
struct ChildTextQuery {
  const char* rootName;       // the document element's name; another root holds no value
  const char* elementName;    // the name of its children that are looked at
  const char* attributeName;  // compared with |attributeValue|; missing counts as empty
  String attributeValue;      // UTF-8, without NUL
};

// kLoaded, with |found| telling whether the last child the query selects was there (its
// text then in |text|, left alone otherwise). Any other status is loadXMLFile's, with its
// message; |found| is then false.
XmlFileStatus readLastChildText(const NativeString& path, const ChildTextQuery& query,
                                NativeString& text, bool& found);

}  // namespace brume
