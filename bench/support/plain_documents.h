#pragma once
// Plain preference documents made directly (not by thousands of synced writes), in the
// shape the extension writes them, and the request bodies that reach their values.
#include <cstdint>
#include <string>

#include "support/extension_loader.h"

namespace bench {

// "<data>/Varnell/Brume" of the benchmark sandbox, without a final "/".
std::string documentsFolder();
// The path of the global document of |appID|.
std::string documentPath(const std::string& appID);

std::string keyAt(int64_t index);    // "property<index>"
std::string valueAt(int64_t index);  // "value of property <index>, some text"

// Writes the global document of |appID| holding |count| properties (keyAt(i) =
// valueAt(i)), unless an earlier call made it. False when it cannot be written.
bool makeDocument(const std::string& appID, int64_t count);

// "GetValue" and "SetValue" bodies of a global plain value of |appID|.
Text getValueBody(const std::string& appID, const std::string& key);
Text setValueBody(const std::string& appID, const std::string& key, const std::string& value);

Text utf16(const std::string& ascii);

}  // namespace bench
