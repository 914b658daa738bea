#pragma once
// The built library as a host meets it: loaded with dlopen from TAVPREFS_LIBRARY_PATH and
// initialised once for the process, then reached only through processMessage. The host
// gives no callbacks, so the lines the extension sends it are dropped. The preference
// documents' folder is made before, as the host's installation makes it.
#include <string>

#include "tavprefs/extension.h"

namespace bench {

using Text = std::u16string;

const tavprefs_char* wide(const Text& text);

class Extension {
 public:
  // The process's extension, loaded on first use.
  static Extension& get();

  // False when the library could not be loaded or initialised.
  bool loaded() const { return processMessage != nullptr; }
  // Sends |name| with |body|; the answer as text, released as the host releases it.
  Text send(const Text& name, const Text& body);

  TavPrefsProcessMessageFunction processMessage = nullptr;

 private:
  static Extension* load();
};

}  // namespace bench
