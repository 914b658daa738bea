#pragma once
// Runs a program of the build as a child, inside the calling test's sandbox (the child
// inherits HOME, the XDG folders, TMPDIR and BRUME_SYSROOT), and keeps what it printed.
#include <string>
#include <vector>

#include "support/sandbox.h"

namespace testsupport {

struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs |program| (a path) with |args| and waits for it. Standard input is |*input|, or
// nothing when |input| is null; the streams go through files "tmp/<streamName>.in", ".out"
// and ".err" of |sandbox|.
ProgramRun runProgram(const Sandbox& sandbox, const std::string& program,
                      const std::vector<std::string>& args, const std::string& streamName,
                      const std::string* input);

// The whole file; "" when it cannot be read.
std::string readAll(const std::string& path);

// What a program printed into the file at |path|, as text: on Windows its "\r\n" line
// ends read as "\n", as on Linux.
std::string readPrinted(const std::string& path);

}  // namespace testsupport
