#pragma once
// A text as a save and a load of its document give it back. Texts are saved with their
// carriage returns as they are, and a load turns CR LF and a lone CR into LF, as XML's
// end-of-line handling says (docs/xml.md, "Line ends"); attribute values keep theirs.
#include <string>

namespace fuzzsupport {

std::u16string afterXmlLoad(const std::u16string& text);

}  // namespace fuzzsupport
