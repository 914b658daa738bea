#pragma once
// What another user may put where the extension reads a file, and a way to run a call
// that meets it so that a call which blocks fails its test instead of hanging it.
#include <cstdint>
#include <functional>
#include <string>

namespace testsupport {

enum class NotAFile {
  kFifo,      // blocks a reader until a writer comes
  kZeroLink,  // a link to /dev/zero: endless bytes
  kFolder,
  kSparseHuge,  // a regular file of 300 MB that takes no disk
};

constexpr uint64_t kSparseHugeBytes = 300ull * 1000 * 1000;

// Puts |what| at |path|, replacing a file there. Fails the test (ADD_FAILURE) when the
// file system refuses.
void putInPlace(const std::string& path, NotAFile what);

// Runs |call| on a thread of its own and waits for it. Should it still run after a
// generous grace period (it waits for a writer of the FIFO at |fifoPath|), writers open
// and close the FIFO until it returns. True when |call| returned without that help.
bool returnsWithoutAWriter(const std::string& fifoPath, const std::function<void()>& call);

}  // namespace testsupport
