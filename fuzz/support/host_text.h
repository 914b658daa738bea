#pragma once
// Input bytes as the UTF-16 a host could pass. Well-formed UTF-8 sequences become their
// code points, UTF-8 encodings of surrogates (ED A0 80 ...) lone surrogates, and every other
// byte the lone low surrogate U+DC00 + byte. So every byte string is some text, lone
// surrogates of both kinds are one mutation away, and plain ASCII seeds and dictionary
// entries stay readable.
#include <string>
#include <string_view>

namespace fuzzsupport {

std::u16string hostText(std::string_view bytes);

}  // namespace fuzzsupport
