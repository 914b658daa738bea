// The process logger rejects a message below its level by a bool test before any
// formatting: a disabled call must cost a small, fixed amount next to an enabled one, which
// formats the line and appends it to "Korrin.log" under the sandbox's TMPDIR.
#include <benchmark/benchmark.h>

#include "brumeutils/log_levels.h"
#include "log/file_logger.h"
#include "log/logger.h"
#include "platform/env.h"

namespace {

constexpr const char* kTag = "KSM";
constexpr const char* kLine = "ksm_getValueForKey: domain %s sub-domain %s key %s status %d";
constexpr const char16_t kWideTag[] = u"KSM";
constexpr const char16_t kWideLine[] =
    u"ksm_getValueForKey: domain %s sub-domain %s key %s status %d";

// The default level is INFO (no marker file in the sandbox), so DEBUG is off.
void BM_LoggerLevelEnabledTest(benchmark::State& state) {
  Logger& log = processLogger();
  for (auto _ : state) {
    benchmark::DoNotOptimize(log.levelEnabled(brume::kLogDebug));
  }
}
BENCHMARK(BM_LoggerLevelEnabledTest);

// False (and the benchmark skipped) when DEBUG is on, so that nothing would be measured.
bool debugIsOff(benchmark::State& state) {
  if (!processLogger().levelEnabled(brume::kLogDebug)) return true;
  state.SkipWithError("DEBUG is enabled: a marker file raised the level");
  return false;
}

void BM_LoggerDisabledLevel(benchmark::State& state) {
  Logger& log = processLogger();
  if (!debugIsOff(state)) return;
  for (auto _ : state) {
    log.debug(kTag, kLine, "Mirv", "com.varnell.app", "default.windowWidth", 0);
  }
}
BENCHMARK(BM_LoggerDisabledLevel);

void BM_LoggerDisabledLevelWide(benchmark::State& state) {
  Logger& log = processLogger();
  if (!debugIsOff(state)) return;
  for (auto _ : state) {
    log.debug(kWideTag, kWideLine, u"Mirv", u"com.varnell.app", u"default.windowWidth", 0);
  }
}
BENCHMARK(BM_LoggerDisabledLevelWide);

// The log's size now, 0 when it is not there (yet) or the logger is not the file logger.
uint64_t logFileSize() {
  auto* fileLogger = dynamic_cast<brume::FileLogger*>(&processLogger());
  if (fileLogger == nullptr) return 0;
  return platform::env().pathInfo(fileLogger->target().logPath()).size;
}

void BM_LoggerEnabledLevel(benchmark::State& state) {
  Logger& log = processLogger();
  const uint64_t sizeBefore = logFileSize();
  for (auto _ : state) {
    log.warn(kTag, kLine, "Mirv", "com.varnell.app", "default.windowWidth", 0);
  }
  const uint64_t sizeAfter = logFileSize();
  if (sizeAfter == 0) {
    state.SkipWithError("the enabled level wrote nothing to the log file");
    return;
  }
  // A rotation during the run shrinks the file; the line size is known only without one.
  if (sizeAfter > sizeBefore) {
    state.counters["line_bytes"] =
        static_cast<double>(sizeAfter - sizeBefore) / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_LoggerEnabledLevel);

}  // namespace
