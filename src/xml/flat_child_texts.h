#pragma once
// The plain shape in which hosts send nearly every request body,
//
//   <tavprefs><appID>text</appID><key>text</key>...</tavprefs>
//
// read without the parser: one root element, then child elements that hold only text (or
// are empty), blanks between them. For such a body the texts are exactly the ones the
// parser's reading gives (ChildElementTexts), so the parse can be skipped. Whatever could
// make the two differ sends the body to the parser instead: a reference ("&"), a CR (the
// parser turns it into LF), a surrogate (the parser's way checks its pairing), a
// declaration, comment, CDATA or DOCTYPE, an attribute, an element inside a child, text
// beside the children, or a name that is not plain ASCII.
#include <optional>

#include "brumeutils/strings.h"

namespace brume {
namespace xml_detail {

// True when |xml| has the plain shape with root |parent|; texts[i] is then the text of the
// first child named names[i] (nullopt when there is none). False, |texts| all nullopt, for
// any other body. REQUIRES: |texts| has |count| elements, all nullopt.
bool readFlatChildTexts(const NativeString& xml, const char* parent, const char* const* names,
                        size_t count, std::optional<NativeString>* texts);

}  // namespace xml_detail
}  // namespace brume
