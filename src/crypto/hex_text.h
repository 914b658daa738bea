#pragma once
// The text form of cipher text and digests: upper-case hexadecimal, two digits per byte,
// high nibble first.
#include <string_view>

#include "brumeutils/strings.h"

String hexEncodeUpper(const String& bytes);

// Reads two characters per output byte (an odd last character is ignored). Only "0"-"9"
// and "A"-"F" are digits: a character outside them ends its byte early, which keeps the
// value gathered so far (0 when the first character is bad, the first digit's value when
// the second is). Stored vault values depend on exactly this, lower case included.
String hexDecodeUpper(std::string_view text);
