#include "log/file_logger.h"

#include "log/log_line.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char16_t kComponent[] = u"NIM";
constexpr char16_t kModule[] = u"KSM";
constexpr char kStartupTag[] = "KSM";
constexpr char kBuildVersionLine[] = "Build Version - %s";
constexpr char kBuildVersion[] = "10.0.0.254";
constexpr char kVerbosityLine[] = "Logging Level verbosity Set  to %d";
constexpr int kVerbosity = 4;

constexpr int kSwitchLevels[] = {kLogTrace, kLogDebug, kLogInfo, kLogWarn, kLogError, kLogFatal};

// Index of |level| among the six switches, or -1.
int switchIndex(int level) {
  for (int i = 0; i < 6; ++i) {
    if (kSwitchLevels[i] == level) return i;
  }
  return -1;
}

}  // namespace

FileLogger::FileLogger(LogTargetOptions options) : target_(std::move(options)) {
  for (int i = 0; i < 6; ++i) levelSwitches_[i] = target_.level() <= kSwitchLevels[i];
  info(kStartupTag, kBuildVersionLine, kBuildVersion);
  info(kStartupTag, kVerbosityLine, kVerbosity);
}

bool FileLogger::levelEnabled(int level) const {
  const int index = switchIndex(level);
  // Numbers outside the table go by the target's level (and are written as "ALL").
  return index >= 0 ? levelSwitches_[index] : level >= target_.level();
}

void FileLogger::writeMessage(int level, const NativeString& tag, const NativeString& text) {
  LogMessage message;
  message.level = level;
  // Asked on every line: a forked child is another process with an id of its own.
  message.processId = decimalField(platform::env().processId());
  message.component = kComponent;
  message.module = kModule;
  message.tag = tag;
  message.text = text;
  message.redacted = true;  // by Logger::writeRedacted, before the cut
  target_.write(std::move(message));
}

}  // namespace brume
