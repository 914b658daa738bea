#include "log/log_line.h"

#include "brumeutils/utf.h"
#include "brumeutils/wide_format.h"
#include "log/log_level_names.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char kTimestampFormat[] = "%x %X";
constexpr char16_t kTimestampWithMillis[] = u"%s:%.3d";

}  // namespace

NativeString logTimestamp(int64_t micros) {
  platform::Env& env = platform::env();
  const NativeString dateTime = utf8ToUtf16(env.formatLocalTime(micros, kTimestampFormat));
  return formatWide(kTimestampWithMillis, dateTime.c_str(), env.localTime(micros).millisecond);
}

NativeString formatLogLine(const LogLineFields& fields) {
  NativeString line = fields.timestamp;
  line += kLogSeparator;
  line += u"[";
  line += logLevelName(fields.level);
  line += u"]";
  for (const NativeString* field :
       {&fields.processId, &fields.component, &fields.module, &fields.tag, &fields.field1,
        &fields.field2, &fields.threadId, &fields.message}) {
    line += kLogSeparator;
    line += *field;
  }
  line += kLogLineEnd;
  return line;
}

NativeString escapeLineBreaks(const NativeString& text) {
  if (text.find_first_of(u"\r\n") == NativeString::npos) return text;
  NativeString escaped;
  escaped.reserve(text.size() + 8);
  for (char16_t unit : text) {
    if (unit == u'\r') {
      escaped += u"\\r";
    } else if (unit == u'\n') {
      escaped += u"\\n";
    } else {
      escaped += unit;
    }
  }
  return escaped;
}

std::string utf16LeBytes(const NativeString& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

}  // namespace brume
