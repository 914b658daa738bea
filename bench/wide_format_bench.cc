// The printf engine on typical log lines: the wide form the host callback and the utility
// log sink receive, and the narrow form of the process logger, next to the C library's
// snprintf on the same narrow line as a yardstick.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "brumeutils/wide_format.h"

namespace {

constexpr char16_t kWideLine[] = u"setValue for %s <> %s <> %d <> %d";
constexpr char16_t kWideMixedLine[] =
    u"%hs: %s failed with 0x%08X after %u ms (%.2f%% of the timeout), key %ls";
constexpr char kNarrowLine[] = "ksm_getValueForKey: domain %s sub-domain %s key %s status %d";

void BM_FormatWideLogLine(benchmark::State& state) {
  for (auto _ : state) {
    NativeString line =
        brume::formatWide(kWideLine, u"com.varnell.quillane.settings", u"windowPlacement", 1, 0);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_FormatWideLogLine);

void BM_FormatWideMixedLine(benchmark::State& state) {
  for (auto _ : state) {
    NativeString line = brume::formatWide(kWideMixedLine, "XMLParser", u"initWithXMLPath",
                                          0x80070002u, 2000u, 12.5, u"default.windowPlacement");
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_FormatWideMixedLine);

void BM_FormatNarrowLogLine(benchmark::State& state) {
  for (auto _ : state) {
    String line =
        brume::formatNarrow(kNarrowLine, "Mirv", "com.varnell.app", "default.windowWidth", 0);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_FormatNarrowLogLine);

void BM_SnprintfNarrowLogLine(benchmark::State& state) {
  char buffer[256];
  for (auto _ : state) {
    int length = std::snprintf(buffer, sizeof buffer, kNarrowLine, "Mirv", "com.varnell.app",
                               "default.windowWidth", 0);
    String line(buffer, static_cast<size_t>(length));
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_SnprintfNarrowLogLine);

}  // namespace
