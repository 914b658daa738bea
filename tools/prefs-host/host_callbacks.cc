/*
 * Supplies the two functions through which the extension calls back into its host: one answers its
 * requests, the other prints its log lines on stderr. Requests get fixed answers from static text,
 * so there is nothing for the extension to release. Log lines are filtered by a level that both
 * setHostLogLevel and the log callback use.
 */
#include "host_callbacks.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "brumeutils/string_utils.h"
#include "brumeutils/wide_format.h"

namespace {

constexpr char16_t kGetAppletRelation[] = u"GetAppletRelation";
constexpr char16_t kNoRelation[] =
    u"<AppletRelation><relative_name></relative_name>"
    u"<relative_version></relative_version></AppletRelation>";
constexpr char16_t kEmptyAnswer[] = u"";
constexpr char16_t kMethodNotFound[] = u"MethodNotFound";

// Atomic, so the level can be changed while a callback reads it on another thread. At 20, a line
// of level 10 is dropped and one of level 20 is printed.
std::atomic<int> g_logLevel{20};

std::string utf8(const tavprefs_char* text) {
  if (text == nullptr) return std::string();
  return brume::toUtf8(std::u16string(reinterpret_cast<const char16_t*>(text)));
}

std::string levelName(int level) {
  switch (level) {
    case 10:
      return "TRACE";
    case 20:
      return "DEBUG";
    case 30:
      return "INFO";
    case 40:
      return "WARN";
    case 50:
      return "ERROR";
    case 60:
      return "FATAL";
    default:
      // A level between the named steps keeps its number: 35 gives "L35".
      return "L" + std::to_string(level);
  }
}

}  // namespace

void setHostLogLevel(int level) { g_logLevel.store(level); }

const tavprefs_char* TAVPREFS_CALL hostSendCallback(HostRequestRecord* record,
                                                    HostReleaseFunction* releaseOut) {
  // A null release function goes with an answer that is a static array and must not be freed.
  if (releaseOut != nullptr) *releaseOut = nullptr;
  const char16_t* answer = kEmptyAnswer;
  if (record != nullptr && record->messageName != nullptr &&
      std::u16string(reinterpret_cast<const char16_t*>(record->messageName)) ==
          kGetAppletRelation) {
    answer = kNoRelation;
  }
  return reinterpret_cast<const tavprefs_char*>(answer);
}

void TAVPREFS_CALL hostLogCallback(int32_t level, const tavprefs_char* component,
                                   const tavprefs_char* className,
                                   const tavprefs_char* /*context1*/,
                                   const tavprefs_char* /*context2*/, const tavprefs_char* format,
                                   ...) {
  // Leaves before va_start, so this path owes no va_end.
  if (level < g_logLevel.load() || format == nullptr) return;
  va_list args;
  va_start(args, format);
  std::u16string text;
  // The extension's MethodNotFound call puts its tag where the format goes and passes the
  // warning's own format and the message name after it: show both.
  if (std::u16string(reinterpret_cast<const char16_t*>(format)) == kMethodNotFound) {
    // Taking the warning's format moves args on by one, so formatWideV below starts at the message
    // name.
    const tavprefs_char* warning = va_arg(args, const tavprefs_char*);
    text = std::u16string(kMethodNotFound) + u": " +
           brume::formatWideV(reinterpret_cast<const char16_t*>(warning), args);
  } else {
    text = brume::formatWideV(reinterpret_cast<const char16_t*>(format), args);
  }
  va_end(args);
  std::string line = "[" + levelName(level) + "] " + utf8(component);
  std::string name = utf8(className);
  // Without a class name the line reads "[WARN] component: text", with no double space.
  if (!name.empty()) line += " " + name;
  line += ": " + brume::toUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
}
