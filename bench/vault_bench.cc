// Encrypted values as a host meets them: "SetValue" and "GetValue" with encrypted "true"
// through the built library's exports (dlopen, processMessage), each beside its floor, the
// same SQLite and AES work done directly in this process (open, one bound statement in a
// transaction or one bound select, AES of the value, close). And the first vault
// operation of a process: the identity facts and the key derivation.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "crypto/vault_crypt_settings.h"
#include "support/bench_sandbox.h"
#include "support/extension_loader.h"
#include "support/fake_machine.h"
#include "support/kept_vault_floor.h"
#include "tavprefs/extension.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_schema_sql.h"
#include "vault/db/ksd_user_table.h"
#include "vault/ksm_api.h"

namespace {

// A machine to derive keys from, made once in the benchmark sandbox.
void buildMachine() {
  static bool built = false;
  if (built) return;
  built = true;
  testsupport::FakeMachine machine(bench::BenchSandbox::current()->path("sysroot"));
  machine.addPciNetDevice({"0000:00:03.0"});
  machine.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:12:34:56"});
  machine.setDmi("BOARD-1", "SYSTEM-1");
  machine.setCpuInfo("Example CPU @ 2.00GHz");
  machine.addBlockDevice({"sda", "WD-1234"});
}

using bench::Extension;
using bench::Text;

// The library, loaded once; the machine its keys come from is made first.
Extension& vaultExtension() {
  buildMachine();
  return Extension::get();
}

const Text kValues[] = {u"first secret value", u"second secret value"};

Text setBody(const Text& value) {
  return u"<tavprefs><appID>bench</appID><key>token</key><value>" + value +
         u"</value><encrypted>true</encrypted><global>true</global></tavprefs>";
}
const Text kGetBody =
    u"<tavprefs><appID>bench</appID><key>token</key><default>none</default>"
    u"<encrypted>true</encrypted><global>true</global></tavprefs>";

void BM_VaultSetValue(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  int turn = 0;
  for (auto _ : state) {
    if (extension.send(u"SetValue", setBody(kValues[turn ^= 1])) != u"Success") {
      return state.SkipWithError("SetValue failed");
    }
  }
}
BENCHMARK(BM_VaultSetValue)->Unit(benchmark::kMicrosecond);

void BM_VaultGetValue(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  if (extension.send(u"SetValue", setBody(kValues[0])) != u"Success") {
    return state.SkipWithError("SetValue failed");
  }
  for (auto _ : state) {
    if (extension.send(u"GetValue", kGetBody) != kValues[0]) {
      return state.SkipWithError("GetValue read another value");
    }
  }
}
BENCHMARK(BM_VaultGetValue)->Unit(benchmark::kMicrosecond);

// ---- the floors: the same SQLite and AES work, done directly ----

std::string floorPath() { return bench::BenchSandbox::current()->path("floor/ksm.db"); }

const char kInsert[] =
    "INSERT OR REPLACE INTO ksm_data_v2 (domain, subDomain, key, value) VALUES (?, ?, ?, ?)";
const char kSelect[] = "SELECT * FROM ksm_data_v2 WHERE domain=? AND subDomain=? AND key=?";

String floorKey() {
  static const String key(32, 'K');
  return key;
}

bool floorWrite(const String& plain) {
  CryptEngine engine;
  String cipher;
  if (!engine.initialise(floorKey()) || engine.encrypt(plain, cipher) != kCryptSuccess) {
    return false;
  }
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(floorPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* statement = nullptr;
  ok = ok && sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, kInsert, -1, &statement, nullptr) == SQLITE_OK;
  const String fields[] = {"Mirv", "bench", "default.token", cipher};
  for (int i = 0; ok && i < 4; ++i) {
    ok = sqlite3_bind_text(statement, i + 1, fields[i].c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
  }
  ok = ok && sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_finalize(statement);
  ok = ok && sqlite3_exec(db, "END TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

bool floorRead(String* plain) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(floorPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* statement = nullptr;
  ok = ok && sqlite3_prepare_v2(db, kSelect, -1, &statement, nullptr) == SQLITE_OK;
  const char* fields[] = {"Mirv", "bench", "default.token"};
  for (int i = 0; ok && i < 3; ++i) {
    ok = sqlite3_bind_text(statement, i + 1, fields[i], -1, SQLITE_TRANSIENT) == SQLITE_OK;
  }
  String cipher;
  ok = ok && sqlite3_step(statement) == SQLITE_ROW;
  if (ok) cipher = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  CryptEngine engine;
  return ok && engine.initialise(floorKey()) && engine.decrypt(cipher, *plain) == kCryptSuccess;
}

bool prepareFloor() {
  static bool prepared = false;
  if (prepared) return true;
  prepared = true;
  bench::BenchSandbox::makeDirectories(bench::BenchSandbox::current()->path("floor"));
  sqlite3* db = nullptr;
  // The vault's own schema: the same tables and triggers make the same SQLite work.
  bool ok = sqlite3_open_v2(floorPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  for (const char* sql : {kKsdCreateLegacyTable, kKsdCreateCurrentTable, kKsdCreateMetaTable,
                          kKsdCreateMirrorTrigger, kKsdCreateDeleteTrigger}) {
    ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_close(db);
  return ok;
}

void BM_VaultSetValueFloor(benchmark::State& state) {
  if (!prepareFloor()) return state.SkipWithError("cannot make the floor's database");
  const String values[] = {"first secret value", "second secret value"};
  int turn = 0;
  for (auto _ : state) {
    if (!floorWrite(values[turn ^= 1])) return state.SkipWithError("floor write failed");
  }
}
BENCHMARK(BM_VaultSetValueFloor)->Unit(benchmark::kMicrosecond);

void BM_VaultGetValueFloor(benchmark::State& state) {
  if (!prepareFloor() || !floorWrite("first secret value")) {
    return state.SkipWithError("cannot make the floor's database");
  }
  for (auto _ : state) {
    String plain;
    if (!floorRead(&plain) || plain != "first secret value") {
      return state.SkipWithError("floor read failed");
    }
  }
}
BENCHMARK(BM_VaultGetValueFloor)->Unit(benchmark::kMicrosecond);

// Each operation and its floor in turn, so that both meet the same state of the machine;
// the counters give their means and the ratio.
template <typename Operation, typename Floor>
void runBesideFloor(benchmark::State& state, Operation operation, Floor floor) {
  using Clock = std::chrono::steady_clock;
  Clock::duration spent{}, floorSpent{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!operation()) return state.SkipWithError("the operation failed");
    const Clock::time_point middle = Clock::now();
    if (!floor()) return state.SkipWithError("the floor failed");
    spent += middle - start;
    floorSpent += Clock::now() - middle;
  }
  const double n = static_cast<double>(state.iterations());
  const double us = std::chrono::duration<double, std::micro>(spent).count() / n;
  const double floorUs = std::chrono::duration<double, std::micro>(floorSpent).count() / n;
  state.counters["op_us"] = us;
  state.counters["floor_us"] = floorUs;
  state.counters["ratio"] = us / floorUs;
}

void BM_VaultGetValueBesideFloor(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  if (extension.send(u"SetValue", setBody(kValues[0])) != u"Success" || !prepareFloor() ||
      !floorWrite("first secret value")) {
    return state.SkipWithError("cannot write the values");
  }
  runBesideFloor(
      state, [&] { return extension.send(u"GetValue", kGetBody) == kValues[0]; },
      [] {
        String plain;
        return floorRead(&plain) && plain == "first secret value";
      });
}
BENCHMARK(BM_VaultGetValueBesideFloor)->Unit(benchmark::kMicrosecond);

void BM_VaultSetValueBesideFloor(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  if (!prepareFloor()) return state.SkipWithError("cannot make the floor's database");
  const String values[] = {"first secret value", "second secret value"};
  int turn = 0;
  runBesideFloor(
      state,
      [&] {
        turn ^= 1;
        return extension.send(u"SetValue", setBody(kValues[turn])) == u"Success";
      },
      [&] { return floorWrite(values[turn]); });
}
BENCHMARK(BM_VaultSetValueBesideFloor)->Unit(benchmark::kMicrosecond);

// ---- beside floors that keep their connection and prepared statements ----

// The vault file the extension opens, in the sandbox.
std::string vaultFilePath() {
  return bench::BenchSandbox::current()->dataHome() + "/Varnell/Brume/ksm.db";
}

const char kKeptFloorFile[] = "kept/ksm.db";

// The kept floor's connection, opened once on its own file.
bench::KeptVaultFloor* keptFloor() {
  static bench::KeptVaultFloor* floor = [] {
    auto* made = new bench::KeptVaultFloor();
    bench::BenchSandbox::makeDirectories(bench::BenchSandbox::current()->path("kept"));
    if (!made->open(bench::BenchSandbox::current()->path(kKeptFloorFile), floorKey())) {
      delete made;
      made = nullptr;
    }
    return made;
  }();
  return floor;
}

// Both files hold |records| rows in ksm_data_v2, the benchmark's own value among them.
bool fillBoth(int records) {
  return bench::fillVaultFile(vaultFilePath(), records) &&
         bench::fillVaultFile(bench::BenchSandbox::current()->path(kKeptFloorFile), records);
}

const String kFloorDomain = "Mirv", kFloorSubDomain = "bench", kFloorKey = "default.token";

// "GetValue" beside the kept floor's read of the same value, on files of range(0) records.
void BM_VaultGetValueBesideKeptFloor(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  bench::KeptVaultFloor* floor = keptFloor();
  const String plain = "first secret value";
  if (floor == nullptr || extension.send(u"SetValue", setBody(kValues[0])) != u"Success" ||
      !floor->write(kFloorDomain, kFloorSubDomain, kFloorKey, plain) ||
      !fillBoth(static_cast<int>(state.range(0)))) {
    return state.SkipWithError("cannot write the values");
  }
  const bench::Request get(u"GetValue", kGetBody);
  runBesideFloor(
      state, [&] { return extension.sendExpecting(get, kValues[0]); },
      [&] {
        String read;
        return floor->read(kFloorDomain, kFloorSubDomain, kFloorKey, &read) && read == plain;
      });
  state.counters["records"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_VaultGetValueBesideKeptFloor)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// "SetValue" beside the kept floor's write of the same value, on files of range(0) records.
void BM_VaultSetValueBesideKeptFloor(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  bench::KeptVaultFloor* floor = keptFloor();
  if (floor == nullptr || !fillBoth(static_cast<int>(state.range(0)))) {
    return state.SkipWithError("cannot make the files");
  }
  const bench::Request sets[] = {{u"SetValue", setBody(kValues[0])},
                                 {u"SetValue", setBody(kValues[1])}};
  const String values[] = {"first secret value", "second secret value"};
  int turn = 0;
  runBesideFloor(
      state,
      [&] {
        turn ^= 1;
        return extension.sendExpecting(sets[turn], u"Success");
      },
      [&] { return floor->write(kFloorDomain, kFloorSubDomain, kFloorKey, values[turn]); });
  state.counters["records"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_VaultSetValueBesideKeptFloor)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// One value of range(0) MB: "GetValue" and "SetValue" beside the kept floor's read and
// write of the same value (the requests made ready before).
void BM_VaultLargeGetValueBesideKeptFloor(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  bench::KeptVaultFloor* floor = keptFloor();
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000 * 1000;
  const Text value(bytes, u'v');
  const String plain(bytes, 'v');
  const bench::Request set(u"SetValue", setBody(value));
  const bench::Request get(u"GetValue", kGetBody);
  if (floor == nullptr || !extension.sendExpecting(set, u"Success") ||
      !floor->write(kFloorDomain, kFloorSubDomain, kFloorKey, plain)) {
    return state.SkipWithError("cannot write the values");
  }
  runBesideFloor(
      state, [&] { return extension.sendExpecting(get, value); },
      [&] {
        String read;
        return floor->read(kFloorDomain, kFloorSubDomain, kFloorKey, &read) && read == plain;
      });
}
BENCHMARK(BM_VaultLargeGetValueBesideKeptFloor)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VaultLargeSetValueBesideKeptFloor(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (extension.processMessage == nullptr) return state.SkipWithError("cannot load the library");
  bench::KeptVaultFloor* floor = keptFloor();
  if (floor == nullptr) return state.SkipWithError("cannot open the floor");
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000 * 1000;
  const bench::Request sets[] = {{u"SetValue", setBody(Text(bytes, u'v'))},
                                 {u"SetValue", setBody(Text(bytes, u'w'))}};
  const String values[] = {String(bytes, 'v'), String(bytes, 'w')};
  int turn = 0;
  runBesideFloor(
      state,
      [&] {
        turn ^= 1;
        return extension.sendExpecting(sets[turn], u"Success");
      },
      [&] { return floor->write(kFloorDomain, kFloorSubDomain, kFloorKey, values[turn]); });
}
BENCHMARK(BM_VaultLargeSetValueBesideKeptFloor)->Arg(1)->Unit(benchmark::kMillisecond);

// The first vault operation of a process: every process-wide piece of the vault is
// forgotten before each one (identity facts, derived keys, settings, kept connections), as a new
// process finds them; then a handle is opened, one value read, and the handle freed.
void BM_VaultFirstOperation(benchmark::State& state) {
  buildMachine();
  for (auto _ : state) {
    state.PauseTiming();
    clearVaultKeysForTesting();
    clearDiskSerialListForTesting();
    UserTableDataHandler::resetForTesting();
    resetVaultCryptSettingsForTesting();
    ksm_closeIdleSessions();  // a new process has no connection open yet
    state.ResumeTiming();
    KsmLibRef* ref = ksm_createLibRef();
    if (ref == nullptr) return state.SkipWithError("no vault handle");
    uint32_t size = 0;
    ksm_getValueForKey(ref, "Mirv", "bench", "default.none", nullptr, &size);
    ksm_freeLibRef(&ref);
  }
}
BENCHMARK(BM_VaultFirstOperation)->Unit(benchmark::kMillisecond);

// The upgrade of a file an older writer left: the legacy table alone, |records| rows
// encrypted under key1 (the key such a writer used). Each iteration writes that file afresh
// (not timed) and then opens a handle on it, which adds the current table and copies every
// record into it, decrypted and encrypted again under key2; the handle is freed.
void BM_VaultLegacyUpgrade(benchmark::State& state) {
  buildMachine();
  const int records = static_cast<int>(state.range(0));
  // A first handle fills the key set from the machine.
  KsmLibRef* first = ksm_createLibRef();
  if (first == nullptr) return state.SkipWithError("no vault handle");
  ksm_freeLibRef(&first);
  ksm_closeIdleSessions();
  const String key1 = vaultKeys().key1;
  CryptEngine engine;
  if (key1.empty() || !engine.initialise(key1)) return state.SkipWithError("no key1");
  std::vector<std::pair<String, String>> rows;
  for (int i = 0; i < records; ++i) {
    String cipher;
    if (engine.encrypt("secret value number " + std::to_string(i), cipher) != kCryptSuccess) {
      return state.SkipWithError("cannot encrypt");
    }
    rows.emplace_back("default.key" + std::to_string(i), cipher);
  }
  const std::string path = bench::BenchSandbox::current()->dataHome() + "/Varnell/Brume/ksm.db";
  for (auto _ : state) {
    state.PauseTiming();
    ksm_closeIdleSessions();
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kKsdCreateLegacyTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO ksm_data VALUES ('Mirv', 'bench', ?, ?)", -1,
                                  &insert, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < rows.size(); ++i) {
      sqlite3_bind_text(insert, 1, rows[i].first.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, rows[i].second.c_str(), -1, SQLITE_STATIC);
      ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) return state.SkipWithError("cannot write the legacy file");
    state.ResumeTiming();
    KsmLibRef* ref = ksm_createLibRef();
    if (ref == nullptr) return state.SkipWithError("no vault handle");
    ksm_freeLibRef(&ref);
  }
  ksm_closeIdleSessions();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM ksm_data_v2", -1, &count, nullptr);
  const int copied = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
  sqlite3_finalize(count);
  sqlite3_close(db);
  if (copied != records) return state.SkipWithError("not every record was copied");
  state.counters["records"] = records;
}
BENCHMARK(BM_VaultLegacyUpgrade)->Arg(20000)->Unit(benchmark::kMillisecond);

// ---- memory of one operation on a large value ----

// A line "<name>: <n> kB" of /proc/self/status, in bytes; -1 when absent.
double statusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      return std::stod(line.substr(prefix.size())) * 1024;
    }
  }
  return -1;
}

// Starts a new peak: the kernel's high-water mark of resident memory is set to what is
// resident now (clear_refs 5).
bool resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.close();
  return static_cast<bool>(clear);
}

// The peak of resident memory during |operation| above what was resident before it, in
// bytes; -1 when it cannot be measured.
template <typename Operation>
double peakDuring(Operation operation, bool* ok) {
  if (!resetPeak()) return -1;
  const double before = statusBytes("VmRSS");
  *ok = operation();
  return statusBytes("VmHWM") - before;
}

// "SetValue" and "GetValue" of one encrypted value of |megabytes| MB through the exports:
// the peak of resident memory each adds (the host's request and its expected answer made
// before), beside the value's stored size (the hex text of its cipher text). Goal: peak
// <= 4 x stored + 16 MB.
void BM_VaultLargeValuePeak(benchmark::State& state) {
  Extension& extension = vaultExtension();
  if (!extension.loaded()) return state.SkipWithError("cannot load the library");
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000 * 1000;
  const Text value(bytes, u'v');
  const bench::Request set(u"SetValue", setBody(value));
  const bench::Request get(u"GetValue", kGetBody);
  double setPeak = 0, getPeak = 0;
  for (auto _ : state) {
    bool ok = false;
    setPeak = peakDuring([&] { return extension.sendExpecting(set, u"Success"); }, &ok);
    if (!ok) return state.SkipWithError("SetValue failed");
    getPeak = peakDuring([&] { return extension.sendExpecting(get, value); }, &ok);
    if (!ok) return state.SkipWithError("GetValue read another value");
  }
  if (setPeak < 0 || getPeak < 0) return state.SkipWithError("cannot measure the peak");
  // AES-CBC with PKCS#7 pads to the next 16 bytes; hex doubles it.
  const double stored = static_cast<double>((bytes / 16 + 1) * 16 * 2);
  const double mb = 1000.0 * 1000.0;
  state.counters["stored_MB"] = stored / mb;
  state.counters["set_peak_MB"] = setPeak / mb;
  state.counters["get_peak_MB"] = getPeak / mb;
  state.counters["goal_MB"] = (4 * stored + 16 * 1024 * 1024) / mb;
}
BENCHMARK(BM_VaultLargeValuePeak)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
