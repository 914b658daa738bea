#pragma once
// The references of an XML text, decoded the way the parser (pugixml) decodes them: the
// five named ones ("&amp;" "&lt;" "&gt;" "&quot;" "&apos;"), decimal "&#N;" and
// hexadecimal "&#xH;" (a lower-case x; digits of either case; the number kept in 32
// bits, wrapping as the parser's does). Anything else that starts with "&" stays as it is.
//
// The one difference: a reference to U+0000 gives a NUL character, where the parser's text
// ends at it ("a&#0;b" reads as "a"). A caller can then refuse such a text.
#include "brumeutils/strings.h"

namespace brume {
namespace xml_detail {

// |raw| is a text as it stands in the document, line ends already normalised.
String decodeCharacterReferences(const char* raw);

}  // namespace xml_detail
}  // namespace brume
