/*
 * Puts the caller's program name before version text that the macros supply as string literals,
 * joined at compile time.
 */
#include "tool_version.h"

namespace toolcli {

std::string versionText(const std::string& program) {
  return program + " " TAVPREFS_PRODUCT_VERSION
                   "\n"
                   "TavPrefsCoreExt library " TAVPREFS_LIBRARY_VERSION
                   " (" TAVPREFS_LIBRARY_FILE_NAME ")\n";
}

}  // namespace toolcli
