#pragma once
// Control characters in log text, written out so that a line shows as what it holds: a
// message can never start a line of its own, nor move a reader's terminal (clear the
// screen, set its title, draw lines that were never logged).
#include <string>

#include "brumeutils/strings.h"

namespace brume {

// |text| with each CR as "\r" and each LF as "\n" (a backslash and a letter), and every
// other C0 control (U+0000 to U+001F), DEL (U+007F) and C1 control (U+0080 to U+009F) as
// "\x" and two upper-case hex digits ("\x1B" for ESC). Everything else stays as it is.
NativeString escapeControlCharacters(NativeString text);
// The same in place; a text without any is left untouched.
void escapeControlCharactersInPlace(NativeString& text);

// The same for UTF-8 |text|, as read back from a log file that anyone may have written.
std::string escapeControlCharacters(const std::string& text);

}  // namespace brume
