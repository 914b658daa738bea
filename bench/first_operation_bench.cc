// The first encrypted operation of a fresh process, as a host started for one task meets
// it: for each sample a small host process is started (first_operation_host: dlopen,
// initialize, one encrypted "GetValue", finalize), and in turn with it a floor process
// (first_operation_floor: the same SQLite open and select and the AES of the value). Both
// are timed from their start to their end, so that each carries its own loading, and the
// ratio of the two is the price of everything a vault read does first in a process (the
// logger's start, the location, the identity facts, the keys, the schema lookups).
//
// The processes run in the benchmark's sandbox (HOME, XDG_*, TMPDIR) but on the real
// machine (BRUME_SYSROOT left out of their environment): its identity facts are the ones
// a host process reads. Counters: host_ms, floor_ms (means of the whole processes), ratio,
// host_min_ms, floor_min_ms (the quickest of each), and host_work_ms, floor_work_ms,
// work_ratio: the time each process reports for its work alone (the host from initialize
// to the end of finalize, its loading of the library left out; the floor from the open to
// the end of the decryption).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "crypto/crypt_engine.h"
#include "support/bench_sandbox.h"
#include "support/floor_vault_file.h"
#include "vault/db/ksd_schema_sql.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The environment of the started processes: the sandbox's, without BRUME_SYSROOT.
std::vector<char*> childEnvironment() {
  std::vector<char*> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string(*variable).rfind("BRUME_SYSROOT=", 0) == 0) continue;
    variables.push_back(*variable);
  }
  variables.push_back(nullptr);
  return variables;
}

// One run of a started process: its whole time from the start to its end, and the time of
// the work it reports itself (what it wrote to its standard output, in microseconds).
struct Run {
  double wholeMs = -1;  // negative: it could not be started or did not end with status 0
  double workMs = -1;
};

// Starts |program| with |arguments| and waits for it.
Run run(const std::string& program, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  std::vector<char*> environment = childEnvironment();
  int out[2];
  if (pipe(out) != 0) return Run();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[64];
  for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return Run();
  }
  Run result;
  result.wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  result.workMs = std::atof(text.c_str()) / 1000.0;
  return result;
}

std::string floorPath() { return bench::BenchSandbox::current()->path("first-floor/ksm.db"); }

// The floor's file: the vault's tables and the one value, under the floor's fixed key.
bool prepareFloor() {
  bench::BenchSandbox::makeDirectories(bench::BenchSandbox::current()->path("first-floor"));
  return bench::writeFloorVaultFile(floorPath(), String(32, 'K'),
                                    "a secret value read by a fresh process", "default.first");
}

void BM_FirstOperationBesideFloor(benchmark::State& state) {
  // The documents' folder, as the host's installation makes it; then the value, stored
  // by a host process of its own.
  bench::BenchSandbox::makeDirectories(bench::BenchSandbox::current()->dataHome() +
                                       "/Varnell/Brume");
  if (run(TAVPREFS_FIRST_OPERATION_HOST, {"set"}).wholeMs < 0) {
    return state.SkipWithError("the host process could not store the value");
  }
  if (!prepareFloor()) return state.SkipWithError("cannot make the floor's file");
  double hostSum = 0, floorSum = 0, hostWorkSum = 0, floorWorkSum = 0;
  double hostMin = 1e9, floorMin = 1e9;
  int turn = 0;
  for (auto _ : state) {
    // In turn, so that neither always meets the machine as the other left it.
    Run host, floor;
    if ((turn ^= 1) != 0) {
      host = run(TAVPREFS_FIRST_OPERATION_HOST, {"get"});
      floor = run(TAVPREFS_FIRST_OPERATION_FLOOR, {floorPath()});
    } else {
      floor = run(TAVPREFS_FIRST_OPERATION_FLOOR, {floorPath()});
      host = run(TAVPREFS_FIRST_OPERATION_HOST, {"get"});
    }
    if (host.wholeMs < 0) return state.SkipWithError("the host process failed");
    if (floor.wholeMs < 0) return state.SkipWithError("the floor process failed");
    hostSum += host.wholeMs;
    floorSum += floor.wholeMs;
    hostWorkSum += host.workMs;
    floorWorkSum += floor.workMs;
    hostMin = std::min(hostMin, host.wholeMs);
    floorMin = std::min(floorMin, floor.wholeMs);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["host_ms"] = hostSum / n;
  state.counters["floor_ms"] = floorSum / n;
  state.counters["ratio"] = hostSum / floorSum;
  state.counters["host_min_ms"] = hostMin;
  state.counters["floor_min_ms"] = floorMin;
  state.counters["host_work_ms"] = hostWorkSum / n;
  state.counters["floor_work_ms"] = floorWorkSum / n;
  state.counters["work_ratio"] = hostWorkSum / floorWorkSum;
}
BENCHMARK(BM_FirstOperationBesideFloor)->Unit(benchmark::kMillisecond);

}  // namespace
