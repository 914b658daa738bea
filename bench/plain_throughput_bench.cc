// Plain values from many host threads: "GetValue" and "SetValue" through processMessage
// on 1 and on 8 threads, each thread with an application (and so a document) of its own.
// items_per_second is the operations of all threads together per second of wall time.
#include <benchmark/benchmark.h>

#include <string>

#include "support/extension_loader.h"
#include "support/plain_documents.h"

namespace {

using bench::Extension;
using bench::Text;

std::string threadApp(const benchmark::State& state) {
  return "threads" + std::to_string(state.range(0)) + "app" + std::to_string(state.thread_index());
}

bool prepare(benchmark::State& state) {
  if (!Extension::get().loaded()) {
    state.SkipWithError("cannot load the library");
    return false;
  }
  if (!bench::makeDocument(threadApp(state), state.range(0))) {
    state.SkipWithError("cannot write the document");
    return false;
  }
  return true;
}

void BM_PlainGetValueThreads(benchmark::State& state) {
  if (!prepare(state)) return;
  const int64_t middle = state.range(0) / 2;
  const bench::Request request(u"GetValue",
                               bench::getValueBody(threadApp(state), bench::keyAt(middle)));
  const Text expected = bench::utf16(bench::valueAt(middle));
  Extension& extension = Extension::get();
  for (auto _ : state) {
    if (!extension.sendExpecting(request, expected)) {
      return state.SkipWithError("a read found another value");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainSetValueThreads(benchmark::State& state) {
  if (!prepare(state)) return;
  const std::string key = bench::keyAt(state.range(0) / 2);
  const bench::Request requests[] = {
      {u"SetValue", bench::setValueBody(threadApp(state), key, "first value")},
      {u"SetValue", bench::setValueBody(threadApp(state), key, "second value")}};
  Extension& extension = Extension::get();
  int turn = 0;
  for (auto _ : state) {
    if (!extension.sendExpecting(requests[turn ^= 1], u"Success")) {
      return state.SkipWithError("a write failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PlainGetValueThreads)
    ->Arg(10)
    ->Arg(1000)
    ->Threads(1)
    ->Threads(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PlainSetValueThreads)
    ->Arg(10)
    ->Arg(1000)
    ->Threads(1)
    ->Threads(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
