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

constexpr size_t kKeptTextUnits = 8192;

// The thread's message, reused line after line. A line written from within the target
// while it is in use, or after the thread's objects are gone (code that logs while the
// process exits), gets one of its own.
thread_local bool t_inUse = false;
struct ThreadMessage {
  LogMessage message;
  ~ThreadMessage() { t_inUse = true; }
};
thread_local ThreadMessage t_message;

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
  // The thread's message keeps the room of its fields from one line to the next.
  LogMessage nested;
  const bool reuse = !t_inUse;
  LogMessage& message = reuse ? t_message.message : nested;
  if (reuse) t_inUse = true;
  message.level = level;
  // Asked on every line: a forked child is another process with an id of its own.
  assignDecimalField(platform::env().processId(), &message.processId, &message.processIdValue);
  // The fixed fields of the thread's message are written once.
  if (message.component != kComponent) message.component.assign(kComponent);
  if (message.module != kModule) message.module.assign(kModule);
  message.tag.assign(tag);
  message.text.assign(text);
  message.field1.clear();
  message.field2.clear();
  message.redacted = true;  // by Logger::writeRedacted, before the cut
  target_.write(std::move(message));
  if (!reuse) return;
  t_inUse = false;
  // A rare long message does not keep its room for the thread's life.
  if (message.text.capacity() > kKeptTextUnits) NativeString().swap(message.text);
}

}  // namespace brume
