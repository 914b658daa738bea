#pragma once
// The narrow registry reader of the utilities group: reads a text value of the registry
// stand-in. The output is set only when the value was read. Logs nothing.
#include "brumeutils/strings.h"

// |keyPath| is "ROOT\subkey..." (e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\Varnell\Brume").
void readRegistryString(const String& keyPath, const String& valueName, String& out);
