#pragma once
// Where prefs-host finds the extension when no --lib is given. In order:
//   1. <this program's folder>/<bin-to-lib folder of the installation>/libTavPrefsCoreExt.so.1
//      (../lib, or ../lib/<multiarch> under /usr), so that an installed prefs-host takes the
//      library installed with it wherever the prefix is;
//   2. <this program's folder>/../lib/libTavPrefsCoreExt.so.1, the build tree's layout;
//   3. the bare name libTavPrefsCoreExt.so.1, for the dynamic linker's own search
//      (LD_LIBRARY_PATH, then the system's library folders).
// The first that exists (the SONAME is a link to the versioned file) is taken; the last
// is the fallback.
#include <string>
#include <vector>

// The candidates above, in order (the first two only when the program's folder is known).
std::vector<std::string> defaultLibraryCandidates();

// The first candidate that exists, else the bare name.
std::string defaultLibraryPath();
