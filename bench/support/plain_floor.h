#pragma once
// The floor of a plain value operation: the least work that answers it, done directly in
// this process with pugixml and the platform layer's file calls (each one system call or
// two), and nothing of the extension.
//   read:  read the document, parse it, find the key (the later duplicate wins).
//   write: the read's steps, set the text of every property of the key, serialise, write a
//          temporary file beside the document, sync it, rename it over the document, and
//          sync the folder.
#include <string>

namespace bench {

// The value of |key| in the document at |path|; false when it has none or cannot be read.
bool floorGetValue(const std::string& path, const std::string& key, std::string* value);
// Sets |key| (which the document must hold) to |value|. False on any failure.
bool floorSetValue(const std::string& path, const std::string& key, const std::string& value);

}  // namespace bench
