#pragma once
// The processor registry: message processors registered under a name, which a request
// selects with its targetProcessor. Process-wide; created at load time and destroyed at
// process exit. This extension registers no processor, so every request reaches the
// default processor; the registry lets one library host several processors.
#include <memory>

#include "brumeutils/strings.h"

class AppletMessageManager;

// Takes ownership of |processor| (may be null: the name then selects nothing), replacing
// and destroying an earlier processor of that name.
void registerProcessor(const NativeString& name, std::unique_ptr<AppletMessageManager> processor);
// The processor registered under exactly |name|, or null. The pointer stays valid until
// destroyAllProcessors() runs.
AppletMessageManager* findProcessor(const NativeString& name);
// Destroys every registered processor and empties the registry.
void destroyAllProcessors();
