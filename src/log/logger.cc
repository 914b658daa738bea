#include "log/logger.h"

#include <atomic>

#include "brumeutils/string_utils.h"
#include "brumeutils/utf.h"
#include "brumeutils/wide_format.h"
#include "log/file_logger.h"
#include "log/log_redaction.h"

namespace {

std::atomic<Logger*> g_override{nullptr};

// Cut to the maximum length, never between the two halves of a surrogate pair.
NativeString cut(NativeString text) {
  if (text.size() <= Logger::kMaxMessageLength) return text;
  text.resize(Logger::kMaxMessageLength);
  text.resize(brume::utf16CompletePrefix(text));
  return text;
}

}  // namespace

void Logger::logV(int level, const char* tag, const char* format, va_list args) {
  if (!levelEnabled(level)) return;
  NativeString wideTag;
  NativeString wideText;
  brume::StringUtils::UTF8ToNative(tag ? tag : "", wideTag);
  brume::StringUtils::UTF8ToNative(brume::formatNarrowV(format, args), wideText);
  writeRedacted(level, wideTag, std::move(wideText));
}

void Logger::logV(int level, const char16_t* tag, const char16_t* format, va_list args) {
  if (!levelEnabled(level)) return;
  writeRedacted(level, tag ? NativeString(tag) : NativeString(), brume::formatWideV(format, args));
}

// Secrets go before the cut, so that an element the cut runs through is masked whole.
void Logger::writeRedacted(int level, const NativeString& tag, NativeString text) {
  const int redactedLevel = brume::redactMessage(text, level);
  writeMessage(redactedLevel, tag, cut(std::move(text)));
}

#define TAVPREFS_LOGGER_LEVEL(name, level)                              \
  void Logger::name(const char* tag, const char* format, ...) {         \
    va_list args;                                                       \
    va_start(args, format);                                             \
    logV(level, tag, format, args);                                     \
    va_end(args);                                                       \
  }                                                                     \
  void Logger::name(const char16_t* tag, const char16_t* format, ...) { \
    va_list args;                                                       \
    va_start(args, format);                                             \
    logV(level, tag, format, args);                                     \
    va_end(args);                                                       \
  }

TAVPREFS_LOGGER_LEVEL(trace, brume::kLogTrace)
TAVPREFS_LOGGER_LEVEL(debug, brume::kLogDebug)
TAVPREFS_LOGGER_LEVEL(info, brume::kLogInfo)
TAVPREFS_LOGGER_LEVEL(warn, brume::kLogWarn)
TAVPREFS_LOGGER_LEVEL(error, brume::kLogError)
TAVPREFS_LOGGER_LEVEL(fatal, brume::kLogFatal)
#undef TAVPREFS_LOGGER_LEVEL

Logger& processLogger() {
  if (Logger* logger = g_override.load(std::memory_order_acquire)) return *logger;
  // Never destroyed, so that code running during static destruction can still log.
  static Logger* const fileLogger = new brume::FileLogger();
  return *fileLogger;
}

ScopedProcessLoggerOverride::ScopedProcessLoggerOverride(Logger* logger)
    : previous_(g_override.exchange(logger)) {}

ScopedProcessLoggerOverride::~ScopedProcessLoggerOverride() { g_override.store(previous_); }
