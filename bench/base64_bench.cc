// Base64 of the utilities group: a 32-byte key, a 256-byte block (an RSA-2048 signature)
// and 4 KiB, line breaks included.
#include <benchmark/benchmark.h>

#include <vector>

#include "util/base64.h"

namespace {

void BM_Base64Encode(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  String out;
  if (!utilEncodeDataInBase64(data.data(), data.size(), out)) {
    state.SkipWithError("utilEncodeDataInBase64 refused the input");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(utilEncodeDataInBase64(data.data(), data.size(), out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.counters["out_chars"] = static_cast<double>(out.size());
}
BENCHMARK(BM_Base64Encode)->Arg(32)->Arg(256)->Arg(4096);

}  // namespace
