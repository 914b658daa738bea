#pragma once
// For tests only. The mutex of a lock file of a bare name ("Korrin.log.lock" in a held log
// folder) is one per session under that name, shared by every program that runs at once:
// the test programs that CTest starts side by side would wait for each other's. A test
// program's sandbox gives its mutexes a scope of their own (a name in front of theirs);
// without one, the names are the product's.
#include <string>

namespace platform::win32 {

// |scope| in front of every mutex name from now on ("" for none).
void setMutexNameScopeForTesting(const std::string& scope);

}  // namespace platform::win32
