#pragma once
// Names as the reports show them. A vault's names are whatever its callers stored, so they
// may hold quotes, control characters or bytes that are not UTF-8; neither report lets
// them break its lines or its syntax.
#include <string>

#include "brumeutils/strings.h"

namespace tavvault {

// |text| as a JSON string literal, quotes included: '"', '\' and control characters
// escaped, UTF-8 passed through, ill-formed UTF-8 replaced by U+FFFD.
std::string jsonQuoted(const String& text);

// |text| for a line of plain output: ill-formed UTF-8 replaced by U+FFFD, '\' doubled,
// control characters as "\xNN", and an empty text as "".
std::string printable(const String& text);

// The number of characters (code points) of the UTF-8 |text|, for column alignment.
size_t displayWidth(const std::string& text);

}  // namespace tavvault
