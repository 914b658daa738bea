#pragma once
// Where the registry stand-in keeps a key and a value: a key is a folder
// <root folder>/<subkey element>/..., "\" of the subkey separating the elements; a value is
// the file named after it in its key's folder, holding its text and one final newline that
// is not part of the value. The default (unnamed) value is the file "@".
#include <string>

#include "platform/env.h"

namespace platform::posix {

// The folder of |subkey| under |rootFolder| (which ends without "/"). Empty elements
// (a doubled or final "\") are skipped. kInvalidArgument when an element is "." or ".."
// or holds "/" or a zero byte: a registry name never leaves its tree.
Status registryKeyFolder(const std::string& rootFolder, const std::string& subkey,
                         std::string* folder);

// The file of |valueName| under the key folder; the same rules for the name (which, as
// on Windows, may hold a "\").
Status registryValueFile(const std::string& keyFolder, const std::string& valueName,
                         std::string* file);

// Whether |name| may be a registry root's folder name (one plain element).
bool isValidRegistryRootName(const std::string& name);

// The value text of a value file's bytes: one final "\n" dropped.
std::string registryValueText(std::string fileBytes);

// The most bytes a value file may hold for a text read with a query buffer of
// |queryBufferBytes| (UTF-16 units and the final zero): three UTF-8 bytes for every unit
// of the largest text that fits, and the final newline.
uint64_t registryValueFileLimit(uint64_t queryBufferBytes);

// A REG_DWORD value is kept as its decimal text (0 to 4294967295, leading zeros allowed);
// false for any other text.
bool parseRegistryDword(const std::string& text, uint32_t* number);

}  // namespace platform::posix
