#include "log/logger.h"

#include <atomic>
#include <exception>

#include "brumeutils/string_utils.h"
#include "brumeutils/utf.h"
#include "brumeutils/wide_format.h"
#include "log/file_logger.h"
#include "log/log_redaction.h"

namespace {

std::atomic<Logger*> g_override{nullptr};

// The thread's buffers for one message: its narrow text as formatted, and its tag and
// text as UTF-16. Reused line after line, so that a message needs no allocation of its
// own. A message made while they are in use (a line the host's callback sends from within
// one), or after the thread's objects are gone, gets buffers of its own.
struct MessageBuffers {
  String narrow;
  NativeString tag;
  NativeString text;
};
thread_local bool t_buffersInUse = false;
struct ThreadBuffers {
  MessageBuffers buffers;
  ~ThreadBuffers() { t_buffersInUse = true; }
};
thread_local ThreadBuffers t_buffers;
// A rare long message does not keep its room for the thread's life.
constexpr size_t kKeptUnits = 16384;

// Lends the thread's buffers, emptied, or buffers of its own while they are taken; given
// back on every path.
class MessageScratch {
 public:
  MessageScratch() : reused_(!t_buffersInUse), buffers_(reused_ ? t_buffers.buffers : own_) {
    if (reused_) t_buffersInUse = true;
    buffers_.narrow.clear();
    buffers_.tag.clear();
    buffers_.text.clear();
  }
  ~MessageScratch() {
    if (!reused_) return;
    if (buffers_.narrow.capacity() > kKeptUnits) String().swap(buffers_.narrow);
    if (buffers_.text.capacity() > kKeptUnits) NativeString().swap(buffers_.text);
    t_buffersInUse = false;
  }
  MessageScratch(const MessageScratch&) = delete;
  MessageScratch& operator=(const MessageScratch&) = delete;

  MessageBuffers& operator*() { return buffers_; }
  MessageBuffers* operator->() { return &buffers_; }

 private:
  const bool reused_;
  MessageBuffers own_;
  MessageBuffers& buffers_;
};

// |utf8| read as a zero-terminated string, as StringUtils::UTF8ToNative reads it, into the
// room *out has. When more room cannot be had, UTF8ToNative itself reports it and leaves
// *out empty.
void toWide(const char* utf8, NativeString* out) {
  try {
    brume::appendUtf8AsUtf16(utf8, *out);
  } catch (const std::exception&) {
    out->clear();
    brume::StringUtils::UTF8ToNative(utf8, *out);
  }
}

// Cut to the maximum length, never between the two halves of a surrogate pair.
void cut(NativeString& text) {
  if (text.size() <= Logger::kMaxMessageLength) return;
  text.resize(Logger::kMaxMessageLength);
  text.resize(brume::utf16CompletePrefix(text));
}

}  // namespace

void Logger::logV(int level, const char* tag, const char* format, va_list args) {
  if (!levelEnabled(level)) return;
  MessageScratch message;
  toWide(tag ? tag : "", &message->tag);
  brume::appendFormatNarrowV(message->narrow, format, args);
  toWide(message->narrow.c_str(), &message->text);
  writeRedacted(level, message->tag, message->text);
}

void Logger::logV(int level, const char16_t* tag, const char16_t* format, va_list args) {
  if (!levelEnabled(level)) return;
  MessageScratch message;
  if (tag) message->tag.assign(tag);
  brume::appendFormatWideV(message->text, format, args);
  writeRedacted(level, message->tag, message->text);
}

// Secrets go before the cut, so that an element the cut runs through is masked whole.
void Logger::writeRedacted(int level, const NativeString& tag, NativeString& text) {
  const int redactedLevel = brume::redactMessage(text, level);
  cut(text);
  writeMessage(redactedLevel, tag, text);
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
