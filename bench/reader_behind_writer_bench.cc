// A host thread's reads while another host thread writes without pause: "GetValue" of a
// plain value of one application, timed one by one, while a second thread sends "SetValue"
// to another application's document as fast as it is answered. Counters: p50_us, p99_us =
// the reader's latencies; write_us = one write's mean time alone (measured before, with no
// reader); writer_us = the writer's mean time during the run; p99_per_write = p99_us /
// write_us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/extension_loader.h"
#include "support/plain_documents.h"

namespace {

using bench::Extension;
using bench::Text;
using Clock = std::chrono::steady_clock;

constexpr int kReads = 2000;
constexpr int kLoneWrites = 200;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_PlainReaderBehindWriter(benchmark::State& state) {
  Extension& extension = Extension::get();
  if (!extension.loaded()) return state.SkipWithError("cannot load the library");
  const int64_t size = state.range(0);
  const std::string readerApp = "behindReader" + std::to_string(size);
  const std::string writerApp = "behindWriter" + std::to_string(size);
  if (!bench::makeDocument(readerApp, size) || !bench::makeDocument(writerApp, size)) {
    return state.SkipWithError("cannot write the documents");
  }
  const std::string key = bench::keyAt(size / 2);
  const bench::Request read(u"GetValue", bench::getValueBody(readerApp, key));
  const Text expected = bench::utf16(bench::valueAt(size / 2));
  const bench::Request writes[] = {
      {u"SetValue", bench::setValueBody(writerApp, key, "first value")},
      {u"SetValue", bench::setValueBody(writerApp, key, "second value")}};

  // One write's time, alone.
  int turn = 0;
  const Clock::time_point lone = Clock::now();
  for (int i = 0; i < kLoneWrites; ++i) {
    if (!extension.sendExpecting(writes[turn ^= 1], u"Success")) {
      return state.SkipWithError("a write failed");
    }
  }
  const double writeUs = micros(Clock::now() - lone) / kLoneWrites;

  std::vector<double> latencies;
  double writerUs = 0;
  for (auto _ : state) {
    std::atomic<bool> stop{false}, failed{false};
    long written = 0;
    Clock::time_point writerStart;
    Clock::duration writerSpent{};
    std::thread writer([&] {
      int own = 0;
      writerStart = Clock::now();
      while (!stop) {
        if (!extension.sendExpecting(writes[own ^= 1], u"Success")) failed = true;
        ++written;
      }
      writerSpent = Clock::now() - writerStart;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the writer is going
    for (int i = 0; i < kReads && !failed; ++i) {
      const Clock::time_point start = Clock::now();
      if (!extension.sendExpecting(read, expected)) failed = true;
      latencies.push_back(micros(Clock::now() - start));
    }
    stop = true;
    writer.join();
    if (failed) return state.SkipWithError("an operation failed");
    writerUs = written > 0 ? micros(writerSpent) / written : 0;
  }
  std::sort(latencies.begin(), latencies.end());
  const double p50 = latencies[latencies.size() / 2];
  const double p99 = latencies[latencies.size() * 99 / 100];
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  state.counters["write_us"] = writeUs;
  state.counters["writer_us"] = writerUs;
  state.counters["p99_per_write"] = p99 / writeUs;
}
BENCHMARK(BM_PlainReaderBehindWriter)
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
