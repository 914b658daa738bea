// The process logger rejects a message below its level by a bool test before any
// formatting: a disabled call must cost a small, fixed amount next to an enabled one, which
// formats the line and appends it to "Korrin.log" under the sandbox's TMPDIR. And a written
// line beside its floor: the system calls any writer of a shared, locked log must make.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

// The floor of one line: take a lock file's flock, open a file with append, one write of
// the line's bytes, close both; beside the log, in the same folder.
class LineFloor {
 public:
  LineFloor(const std::string& folder, size_t lineBytes)
      : lockPath_(folder + "/floor.log.lock"),
        path_(folder + "/floor.log"),
        bytes_(lineBytes, 'x') {}
  ~LineFloor() {
    ::unlink(path_.c_str());
    ::unlink(lockPath_.c_str());
  }

  bool write() {
    const int lock = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) return false;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const bool written =
        fd >= 0 && ::write(fd, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
    if (fd >= 0) ::close(fd);
    ::close(lock);
    return written;
  }

 private:
  const std::string lockPath_;
  const std::string path_;
  const std::string bytes_;
};

// The floor of a writer that keeps its files open: flock, one append write, unlock. With
// |checkName|, also the one look at the log's name that tells a kept file is still the log
// (a stat of the name without following a link), which every line of the log makes.
class HeldFilesFloor {
 public:
  HeldFilesFloor(const std::string& folder, size_t lineBytes, bool checkName)
      : checkName_(checkName),
        lockPath_(folder + (checkName ? "/checked.log.lock" : "/held.log.lock")),
        path_(folder + (checkName ? "/checked.log" : "/held.log")),
        bytes_(lineBytes, 'x'),
        lock_(::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)),
        fd_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
  ~HeldFilesFloor() {
    if (fd_ >= 0) ::close(fd_);
    if (lock_ >= 0) ::close(lock_);
    ::unlink(path_.c_str());
    ::unlink(lockPath_.c_str());
  }

  bool write() {
    if (lock_ < 0 || fd_ < 0 || ::flock(lock_, LOCK_EX) != 0) return false;
    struct stat named;
    if (checkName_ && ::fstatat(AT_FDCWD, path_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
      ::flock(lock_, LOCK_UN);
      return false;
    }
    const bool written =
        ::write(fd_, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
    return ::flock(lock_, LOCK_UN) == 0 && written;
  }

 private:
  const bool checkName_;
  const std::string lockPath_;
  const std::string path_;
  const std::string bytes_;
  const int lock_;
  const int fd_;
};

// One written line and its floor in turn in one loop, so that both meet the same state of
// the machine; counters op_us, floor_us and their ratio.
void BM_LoggerLineBesideFloor(benchmark::State& state) {
  auto* fileLogger = dynamic_cast<brume::FileLogger*>(&processLogger());
  if (fileLogger == nullptr)
    return state.SkipWithError("the process logger is not the file logger");
  Logger& log = processLogger();
  auto line = [&log] {
    log.warn(kTag, kLine, "Mirv", "com.varnell.app", "default.windowWidth", 0);
  };
  const uint64_t sizeBefore = logFileSize();
  line();
  const uint64_t sizeAfter = logFileSize();
  if (sizeAfter <= sizeBefore) return state.SkipWithError("the line did not reach the log");
  const size_t lineBytes = static_cast<size_t>(sizeAfter - sizeBefore);
  LineFloor floor(fileLogger->target().logFolder(), lineBytes);
  HeldFilesFloor heldFloor(fileLogger->target().logFolder(), lineBytes, false);
  HeldFilesFloor checkedFloor(fileLogger->target().logFolder(), lineBytes, true);
  using Clock = std::chrono::steady_clock;
  Clock::duration spent{}, floorSpent{}, heldSpent{}, checkedSpent{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    line();
    const Clock::time_point middle = Clock::now();
    if (!floor.write()) return state.SkipWithError("the floor failed");
    const Clock::time_point held = Clock::now();
    if (!heldFloor.write()) return state.SkipWithError("the held-files floor failed");
    const Clock::time_point checked = Clock::now();
    if (!checkedFloor.write()) return state.SkipWithError("the checked floor failed");
    spent += middle - start;
    floorSpent += held - middle;
    heldSpent += checked - held;
    checkedSpent += Clock::now() - checked;
  }
  const double n = static_cast<double>(state.iterations());
  const double us = std::chrono::duration<double, std::micro>(spent).count() / n;
  const double floorUs = std::chrono::duration<double, std::micro>(floorSpent).count() / n;
  const double heldUs = std::chrono::duration<double, std::micro>(heldSpent).count() / n;
  state.counters["op_us"] = us;
  state.counters["floor_us"] = floorUs;
  state.counters["ratio"] = us / floorUs;
  state.counters["held_floor_us"] = heldUs;
  state.counters["held_ratio"] = us / heldUs;
  const double checkedUs = std::chrono::duration<double, std::micro>(checkedSpent).count() / n;
  state.counters["checked_floor_us"] = checkedUs;
  state.counters["checked_ratio"] = us / checkedUs;
  state.counters["line_bytes"] = static_cast<double>(sizeAfter - sizeBefore);
}
BENCHMARK(BM_LoggerLineBesideFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
