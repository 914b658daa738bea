// The main() of every benchmark binary: the sandbox first (so that nothing the benchmarks
// touch is the real user's), then Google Benchmark; the sandbox is removed on the way out.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "support/bench_sandbox.h"

int main(int argc, char** argv) {
  bench::BenchSandbox sandbox;
  if (!sandbox.ready()) {
    std::fprintf(stderr, "cannot make the benchmark sandbox folder\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
