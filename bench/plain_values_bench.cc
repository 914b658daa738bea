// Plain values as a host meets them: "GetValue" and "SetValue" of a global value through
// the built library's exports (dlopen, processMessage), each beside its floor
// (support/plain_floor.h), on documents of 10, 1 000, 10 000 and 100 000 properties.
//
// The two sides run in turns, a short batch of operations each (a batch, so that neither
// side's timing includes refilling the caches after the other), on two documents of the
// same bytes, so that both meet the same machine load; the counters give each one's mean
// time and their ratio from this one run:
//   ext_us    the operation through processMessage
//   floor_us  the floor
//   ratio     ext_us / floor_us
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "support/extension_loader.h"
#include "support/plain_documents.h"
#include "support/plain_floor.h"

namespace {

using bench::Extension;
using bench::Text;
using Clock = std::chrono::steady_clock;

// Times of the two sides, summed over the iterations.
struct SideBySide {
  Clock::duration extension{};
  Clock::duration floor{};

  // Runs each side |batch| times, the side first that |turn| says; false when an operation
  // fails.
  template <typename Ext, typename Floor>
  bool run(int turn, int64_t batch, Ext&& ext, Floor&& floorOperation) {
    bool ok = true;
    for (int side = 0; side < 2; ++side) {
      const bool extensionSide = (side == 0) == (turn % 2 == 0);
      const Clock::time_point start = Clock::now();
      for (int64_t i = 0; i < batch; ++i) ok = (extensionSide ? ext() : floorOperation()) && ok;
      (extensionSide ? extension : floor) += Clock::now() - start;
    }
    return ok;
  }

  void report(benchmark::State& state) const {
    const double iterations = static_cast<double>(state.iterations());
    if (iterations == 0) return;
    const double ext = std::chrono::duration<double, std::micro>(extension).count();
    const double flo = std::chrono::duration<double, std::micro>(floor).count();
    state.counters["ext_us"] = ext / iterations;
    state.counters["floor_us"] = flo / iterations;
    state.counters["ratio"] = flo > 0 ? ext / flo : 0;
  }
};

// The application ids of the two documents of one size.
std::string extensionApp(int64_t count) { return "plain" + std::to_string(count); }
std::string floorApp(int64_t count) { return "floor" + std::to_string(count); }

// Operations of one side in a row: enough to be timed apart from the other's, few enough
// that the turns follow a changing load.
int64_t batchFor(int64_t count) { return count <= 10 ? 32 : count <= 1000 ? 4 : 1; }

bool prepare(benchmark::State& state) {
  const int64_t count = state.range(0);
  if (!Extension::get().loaded()) {
    state.SkipWithError("cannot load the library");
    return false;
  }
  if (!bench::makeDocument(extensionApp(count), count) ||
      !bench::makeDocument(floorApp(count), count)) {
    state.SkipWithError("cannot write the documents");
    return false;
  }
  return true;
}

void BM_PlainGetValue(benchmark::State& state) {
  if (!prepare(state)) return;
  const int64_t count = state.range(0);
  const std::string key = bench::keyAt(count / 2);
  const bench::Request request(u"GetValue", bench::getValueBody(extensionApp(count), key));
  const Text expected = bench::utf16(bench::valueAt(count / 2));
  const std::string floorPath = bench::documentPath(floorApp(count));
  Extension& extension = Extension::get();
  SideBySide times;
  const int64_t batch = batchFor(count);
  int turn = 0;
  while (state.KeepRunningBatch(batch)) {
    std::string floorValue;
    const bool ok = times.run(
        ++turn, batch, [&] { return extension.sendExpecting(request, expected); },
        [&] { return bench::floorGetValue(floorPath, key, &floorValue); });
    if (!ok) return state.SkipWithError("a read found another value");
  }
  times.report(state);
}

void BM_PlainSetValue(benchmark::State& state) {
  if (!prepare(state)) return;
  const int64_t count = state.range(0);
  const std::string key = bench::keyAt(count / 2);
  // Alternate, so that every write changes the document.
  const std::string values[] = {"first value", "second value"};
  const bench::Request requests[] = {
      {u"SetValue", bench::setValueBody(extensionApp(count), key, values[0])},
      {u"SetValue", bench::setValueBody(extensionApp(count), key, values[1])}};
  const std::string floorPath = bench::documentPath(floorApp(count));
  Extension& extension = Extension::get();
  SideBySide times;
  int turn = 0;
  int written = 0;
  while (state.KeepRunningBatch(1)) {
    ++turn;
    const bool ok = times.run(
        turn, 1, [&] { return extension.sendExpecting(requests[++written % 2], u"Success"); },
        [&] { return bench::floorSetValue(floorPath, key, values[written % 2]); });
    if (!ok) return state.SkipWithError("a write failed");
  }
  times.report(state);
}

BENCHMARK(BM_PlainGetValue)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PlainSetValue)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
