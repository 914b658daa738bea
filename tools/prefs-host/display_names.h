#pragma once
// Names and values as prefs-host prints them. They are whatever a host stored, UTF-16 that
// may hold quotes, control characters or a lone surrogate; neither form lets one break its
// line or its syntax, and neither changes one silently.
#include <string>

#include "brumeutils/strings.h"

// |text| as a JSON string literal, quotes included: '"', '\' and the control characters
// U+0000 to U+001F escaped ("\n", "\r", "\t", "\b", "\f", else "\u00XX"), other characters
// as UTF-8, and a lone surrogate as its escape "\uDXXX" (lower-case hex), which JSON's
// grammar allows and a reader of this program's files reads back as that same unit.
std::string jsonString(const NativeString& text);

// |text| for a line of plain output, as UTF-8: '\' doubled, control characters as "\xNN",
// a lone surrogate as "\uDXXX", an empty text as "".
std::string printableName(const NativeString& text);
