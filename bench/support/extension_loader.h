#pragma once
// The built library as a host meets it: loaded with dlopen from TAVPREFS_LIBRARY_PATH and
// initialised once for the process, then reached only through processMessage. The host
// passes a log function, as a real host does, which is handed every line the extension
// sends it and keeps none; it gives no send callback. The preference
// documents' folder is made before, as the host's installation makes it.
#include <string>

#include "tavprefs/extension.h"

namespace bench {

using Text = std::u16string;

const tavprefs_char* wide(const Text& text);

// A request made ready once (the record a host fills), sent as often as wanted.
class Request {
 public:
  Request(Text name, Text body);
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  const HostRequestRecord* record() const { return &record_; }

 private:
  Text name_, body_, empty_, kind_ = u"Core";
  HostRequestRecord record_;
};

class Extension {
 public:
  // The process's extension, loaded on first use.
  static Extension& get();

  // False when the library could not be loaded or initialised.
  bool loaded() const { return processMessage != nullptr; }
  // Sends |name| with |body|; the answer as text, released as the host releases it.
  Text send(const Text& name, const Text& body);
  // Sends |request|; true when the answer is |expected|. The answer is compared where it
  // lies and released, as a host that only looks at it would.
  bool sendExpecting(const Request& request, const Text& expected);

  TavPrefsProcessMessageFunction processMessage = nullptr;

 private:
  static Extension* load();
};

}  // namespace bench
