#pragma once
// The process logger: the extension's own diagnostic log, apart from the host callback.
// Callers write `processLogger().warn("KSM", "...%s", text)`; messages whose level is off
// are rejected by a bool test before any formatting.
#include <cstdarg>

#include "brumeutils/log_levels.h"
#include "brumeutils/strings.h"

class Logger {
 public:
  virtual ~Logger() = default;

  // True when a message of |level| would be written.
  virtual bool levelEnabled(int level) const = 0;
  // Takes one formatted message, its secrets masked (see log_redaction.h) and then cut to
  // its maximum length; |level| is the one redaction gave it.
  virtual void writeMessage(int level, const NativeString& tag, const NativeString& text) = 0;

  void logV(int level, const char* tag, const char* format, va_list args);
  void logV(int level, const char16_t* tag, const char16_t* format, va_list args);

  void trace(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void debug(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void info(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void warn(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void error(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void fatal(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

  void trace(const char16_t* tag, const char16_t* format, ...);
  void debug(const char16_t* tag, const char16_t* format, ...);
  void info(const char16_t* tag, const char16_t* format, ...);
  void warn(const char16_t* tag, const char16_t* format, ...);
  void error(const char16_t* tag, const char16_t* format, ...);
  void fatal(const char16_t* tag, const char16_t* format, ...);

  // A message is cut to this many characters after formatting and redaction.
  static constexpr size_t kMaxMessageLength = 1023;

 private:
  // Redacts and cuts |text| in place, then writes it.
  void writeRedacted(int level, const NativeString& tag, NativeString& text);
};

// The process-wide logger, built on first use; lives until the process ends.
Logger& processLogger();

// For tests: routes processLogger() to |logger| for the lifetime of this object.
class ScopedProcessLoggerOverride {
 public:
  explicit ScopedProcessLoggerOverride(Logger* logger);
  ~ScopedProcessLoggerOverride();
  ScopedProcessLoggerOverride(const ScopedProcessLoggerOverride&) = delete;
  ScopedProcessLoggerOverride& operator=(const ScopedProcessLoggerOverride&) = delete;

 private:
  Logger* previous_;
};
