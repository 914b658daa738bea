#pragma once
// What a folder holds, for tests that compare a folder's contents with what they expect.
#include <set>
#include <string>

namespace testsupport {

// Every regular file and link under |root|, as paths relative to it; empty when |root|
// cannot be read.
std::set<std::string> filesUnder(const std::string& root);

}  // namespace testsupport
