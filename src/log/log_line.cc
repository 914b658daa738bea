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
