#pragma once
// The text of --version: the program, the product's version, and the extension library's
// own version and SONAME, as this build made them.
#include <string>

namespace toolcli {

std::string versionText(const std::string& program);

}  // namespace toolcli
