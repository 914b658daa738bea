#pragma once
// The preference documents' folder, <local application data>/Varnell/Brume. The host's
// installation makes it; the extension never does. prefs-host, standing in for the host,
// creates it when missing.
#include <string>

// True when the folder exists afterwards; otherwise |problem| says why.
bool ensurePreferenceFolder(std::string& problem);
