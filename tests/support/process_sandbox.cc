// Every test binary starts inside a sandbox of its own, so that whatever a test does
// outside its per-test sandbox (the process logger's first use, say) reaches a private
// folder and never the real user's files. Per-test sandboxes are made inside it.
#include "support/sandbox.h"

namespace testsupport {
namespace {

Sandbox& processSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

// Made before main(); removed at exit.
[[maybe_unused]] const bool kProcessSandboxReady = (processSandbox(), true);

}  // namespace
}  // namespace testsupport
