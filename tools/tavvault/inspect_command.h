#pragma once
// tavvault inspect: what a vault file holds and why a saved secret no longer opens here.
#include <ostream>
#include <string>

namespace tavvault {

// Inspects the vault file at |path| with this machine's and user's keys (per-user identity
// as the registry switch says) and prints the report, as JSON when |json|, to |out|.
// Returns kExitOk, or kExitFailed with one line on |err| when the file is missing,
// unreadable or not a vault database. The file is never written.
int inspect(const std::string& path, bool json, std::ostream& out, std::ostream& err);

}  // namespace tavvault
