#pragma once
// Work spread over child processes of several threads each, for tests of what several
// processes of a host do to the same files at once.
#include <functional>

namespace testsupport {

// Forks |processes| children; in each, |threads| threads run |work|(process, thread) at
// once. True when every child could be started and every call in every child returned
// true. A child ends with _exit, never returning into the test.
bool runInProcessesOfThreads(int processes, int threads,
                             const std::function<bool(int process, int thread)>& work);

}  // namespace testsupport
