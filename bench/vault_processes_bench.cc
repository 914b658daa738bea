// Encrypted reads from several processes at once: 1, 2, 4 and 8 processes each read one
// encrypted global value through the built library's exports ("GetValue", dlopen) for a
// fixed time, beside a floor that does the same selects on connections of its own (open,
// a deferred transaction around the select of ksm_data_v2 and that of ksm_data, close, AES
// of the value). Counters: ext_reads_s, floor_reads_s = reads per second of all processes
// together (the median of alternating blocks), ratio = ext / floor.
//
// The benchmark process itself never loads the library nor keeps a connection: every
// reader is a child forked for its block, so nothing SQLite holds is carried across a fork.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/crypt_engine.h"
#include "support/bench_sandbox.h"
#include "support/extension_loader.h"
#include "support/fake_machine.h"
#include "support/floor_vault_file.h"
#include "vault/db/ksd_schema_sql.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Extension;
using bench::Text;

constexpr auto kBlock = std::chrono::milliseconds(400);
constexpr int kBlocks = 3;  // per side, alternating

const Text kValue = u"a secret value read by every process";
const Text kGetBody =
    u"<tavprefs><appID>bench</appID><key>token</key><default>none</default>"
    u"<encrypted>true</encrypted><global>true</global></tavprefs>";

std::string floorPath() { return bench::BenchSandbox::current()->path("floor-procs/ksm.db"); }
const String& floorKey() {
  static const String key(32, 'K');
  return key;
}
const char kSelectCurrent[] = "SELECT * FROM ksm_data_v2 WHERE domain=? AND subDomain=? AND key=?";
const char kSelectLegacy[] = "SELECT * FROM ksm_data WHERE domain=? AND subDomain=? AND key=?";
const char* const kFields[] = {"Mirv", "bench", "default.token"};

// One bound select; the value column of its row, or false.
bool selectValue(sqlite3* db, const char* sql, String* value) {
  sqlite3_stmt* statement = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < 3; ++i) {
    ok = sqlite3_bind_text(statement, i + 1, kFields[i], -1, SQLITE_STATIC) == SQLITE_OK;
  }
  ok = ok && sqlite3_step(statement) == SQLITE_ROW;
  if (ok) *value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
  sqlite3_finalize(statement);
  return ok;
}

bool floorRead() {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(floorPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db, 2000);
  String current, legacy, plain;
  ok = ok && sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK &&
       selectValue(db, kSelectCurrent, &current) && selectValue(db, kSelectLegacy, &legacy) &&
       sqlite3_exec(db, "END TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  CryptEngine engine;
  return ok && engine.initialise(floorKey()) && engine.decrypt(current, plain) == kCryptSuccess;
}

// The floor's file with the vault's own tables and one value in both.
bool prepareFloor() {
  bench::BenchSandbox::makeDirectories(bench::BenchSandbox::current()->path("floor-procs"));
  return bench::writeFloorVaultFile(floorPath(), floorKey(), "a secret value", "default.token");
}

// Runs |work| in a forked child; its exit status (0 = it worked). The child never returns.
template <typename Work>
pid_t forkChild(Work work) {
  const pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  return pid;
}

bool waitChild(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// |processes| children read at once for one block (started together by a pipe); their
// reads per second together, or a negative number when one failed.
template <typename Read>
double readersPerSecond(int processes, bool extension, Read read) {
  int start[2], counts[2];
  if (pipe(start) != 0 || pipe(counts) != 0) return -1;
  std::vector<pid_t> children;
  for (int i = 0; i < processes; ++i) {
    children.push_back(forkChild([&] {
      close(start[1]);
      close(counts[0]);
      if (extension && !Extension::get().loaded()) return false;
      if (!read()) return false;  // the connection and keys made before the block
      char go;
      if (::read(start[0], &go, 1) != 0) return false;
      uint64_t done = 0;
      const Clock::time_point end = Clock::now() + kBlock;
      while (Clock::now() < end) {
        if (!read()) return false;
        ++done;
      }
      return write(counts[1], &done, sizeof done) == static_cast<ssize_t>(sizeof done);
    }));
  }
  close(start[0]);
  close(counts[1]);
  usleep(200 * 1000);  // every child loaded and ready
  close(start[1]);     // the block starts for all at once
  uint64_t total = 0, one = 0;
  while (::read(counts[0], &one, sizeof one) == static_cast<ssize_t>(sizeof one)) total += one;
  close(counts[0]);
  bool ok = true;
  for (pid_t child : children) ok = waitChild(child) && ok;
  if (!ok) return -1;
  return total / std::chrono::duration<double>(kBlock).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool prepared() {
  static int state = 0;
  if (state != 0) return state > 0;
  testsupport::FakeMachine machine(bench::BenchSandbox::current()->path("sysroot"));
  machine.addPciNetDevice({"0000:00:03.0"});
  machine.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:12:34:56"});
  machine.setDmi("BOARD-1", "SYSTEM-1");
  machine.setCpuInfo("Example CPU @ 2.00GHz");
  machine.addBlockDevice({"sda", "WD-1234"});
  const Text setBody = u"<tavprefs><appID>bench</appID><key>token</key><value>" + kValue +
                       u"</value><encrypted>true</encrypted><global>true</global></tavprefs>";
  const bool ok = prepareFloor() && waitChild(forkChild([&] {
                    return Extension::get().loaded() &&
                           Extension::get().send(u"SetValue", setBody) == u"Success";
                  }));
  state = ok ? 1 : -1;
  return ok;
}

void BM_VaultReadersBesideFloor(benchmark::State& state) {
  if (!prepared()) return state.SkipWithError("cannot prepare the vault and the floor");
  const int processes = static_cast<int>(state.range(0));
  const auto extensionRead = [] { return Extension::get().send(u"GetValue", kGetBody) == kValue; };
  std::vector<double> ext, floor;
  for (auto _ : state) {
    for (int block = 0; block < kBlocks; ++block) {
      ext.push_back(readersPerSecond(processes, true, extensionRead));
      floor.push_back(readersPerSecond(processes, false, floorRead));
      if (ext.back() < 0 || floor.back() < 0) return state.SkipWithError("a reader failed");
    }
  }
  const double e = median(ext), f = median(floor);
  state.counters["ext_reads_s"] = e;
  state.counters["floor_reads_s"] = f;
  state.counters["ext_min"] = *std::min_element(ext.begin(), ext.end());
  state.counters["ext_max"] = *std::max_element(ext.begin(), ext.end());
  state.counters["floor_min"] = *std::min_element(floor.begin(), floor.end());
  state.counters["floor_max"] = *std::max_element(floor.begin(), floor.end());
  state.counters["ratio"] = e / f;
}
BENCHMARK(BM_VaultReadersBesideFloor)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
