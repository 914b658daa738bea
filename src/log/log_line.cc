/*
 * Turns a LogMessage into one line: timestamp, level in brackets, eight more fields, line end.
 * formatLogLine gives it as UTF-16 text, while appendLogLineUtf16Le writes its bytes straight into
 * a buffer; each lists the fields itself, so a change of order must be made in both. The timestamp
 * and number helpers reuse text already made when the value has not changed.
 */
#include "log/log_line.h"

#include <cstring>
#include <iterator>

#include "brumeutils/utf.h"
#include "brumeutils/wide_format.h"
#include "log/log_level_names.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char kTimestampFormat[] = "%x %X";
constexpr char16_t kTimestampWithMillis[] = u"%s:%.3d";

// Folded to a constant by the compiler.
bool littleEndianHost() {
  // The 1 lies in the first byte in memory only when the low byte comes first.
  const char16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

}  // namespace

NativeString logTimestamp(int64_t micros) {
  platform::Env& env = platform::env();
  const NativeString dateTime = utf8ToUtf16(env.formatLocalTime(micros, kTimestampFormat));
  return formatWide(kTimestampWithMillis, dateTime.c_str(), env.localTime(micros).millisecond);
}

NativeString LogTimestamps::at(int64_t micros) {
  NativeString stamp;
  assign(micros, &stamp);
  return stamp;
}

// Formats the date and time only when the second changes; calls within the same second just get
// new milliseconds.
void LogTimestamps::assign(int64_t micros, NativeString* stamp) {
  int64_t second = micros / 1000000;
  int64_t remainder = micros % 1000000;
  // Division rounds toward zero, so times before the epoch need a step back: -1 gives second 0,
  // remainder -1, corrected to second -1, remainder 999999, millisecond 999.
  if (remainder < 0) {
    remainder += 1000000;
    --second;
  }
  // The empty test forces the first formatting, whatever second_ holds by then.
  if (second != second_ || dateTime_.empty()) {
    dateTime_ = utf8ToUtf16(platform::env().formatLocalTime(micros, kTimestampFormat));
    second_ = second;
  }
  const int millisecond = static_cast<int>(remainder / 1000);
  // Three digits with leading zeros: 45 gives ":045".
  const char16_t millis[] = {u':', static_cast<char16_t>(u'0' + millisecond / 100),
                             static_cast<char16_t>(u'0' + millisecond / 10 % 10),
                             static_cast<char16_t>(u'0' + millisecond % 10)};
  stamp->assign(dateTime_).append(millis, 4);
}

NativeString formatLogLine(const LogMessage& fields) {
  // Only an estimate for reserve: if it is too small, the string still grows. The 9 counts the
  // separators, one before the level and one before each of the eight fields.
  size_t size = fields.timestamp.size() + 16 + 9 * 3 + 2;
  for (const NativeString* field :
       {&fields.processId, &fields.component, &fields.module, &fields.tag, &fields.field1,
        &fields.field2, &fields.threadId, &fields.text}) {
    size += field->size();
  }
  NativeString line;
  line.reserve(size);
  line += fields.timestamp;
  line += kLogSeparator;
  line += u"[";
  line += logLevelName(fields.level);
  line += u"]";
  for (const NativeString* field :
       {&fields.processId, &fields.component, &fields.module, &fields.tag, &fields.field1,
        &fields.field2, &fields.threadId, &fields.text}) {
    line += kLogSeparator;
    line += *field;
  }
  line += kLogLineEnd;
  return line;
}

NativeString decimalField(uint64_t value) {
  NativeString field;
  assignDecimalField(value, &field);
  return field;
}

void assignDecimalField(uint64_t value, NativeString* field) {
  // The largest uint64_t has 20 digits. They are filled in from the back, lowest first, and the do
  // loop makes 0 come out as "0".
  char16_t digits[20];
  char16_t* start = digits + 20;
  do {
    *--start = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  field->assign(start, digits + 20);
}

void assignDecimalField(uint64_t value, NativeString* field, uint64_t* writtenFrom) {
  // An empty field is always written, so a |writtenFrom| that starts out equal to |value| does not
  // leave it blank.
  if (*writtenFrom == value && !field->empty()) return;
  assignDecimalField(value, field);
  *writtenFrom = value;
}

namespace {

// Appends |count| units of |text| as little-endian bytes at |out|, which has room for them.
char* putUtf16Le(const char16_t* text, size_t count, char* out) {
  if (littleEndianHost()) {
    std::memcpy(out, text, count * 2);
    return out + count * 2;
  }
  // Low byte first on any host: 0x20AC becomes AC 20.
  for (size_t i = 0; i < count; ++i) {
    *out++ = static_cast<char>(text[i] & 0xFF);
    *out++ = static_cast<char>((text[i] >> 8) & 0xFF);
  }
  return out;
}

template <size_t N>
char* putUtf16Le(const char16_t (&text)[N], char* out) {
  // N counts the literal's closing zero, which must not reach the log.
  return putUtf16Le(text, N - 1, out);
}

char* putUtf16Le(const NativeString& text, char* out) {
  return putUtf16Le(text.data(), text.size(), out);
}

}  // namespace

void appendLogLineUtf16Le(const LogMessage& fields, std::string* bytes) {
  const NativeString* const rest[] = {&fields.processId, &fields.component, &fields.module,
                                      &fields.tag,       &fields.field1,    &fields.field2,
                                      &fields.threadId,  &fields.text};
  const char16_t* const level = logLevelName(fields.level);
  const size_t levelSize = std::char_traits<char16_t>::length(level);
  constexpr size_t kSeparator = std::size(kLogSeparator) - 1;
  // This count must be exact, since the writes below go through a bare pointer: too few units
  // would overrun the buffer, too many would leave zero bytes after the line. The first 2 is the
  // brackets, the second the line end.
  size_t units = fields.timestamp.size() + kSeparator + 2 + levelSize + 2;
  for (const NativeString* field : rest) units += kSeparator + field->size();
  const size_t start = bytes->size();
  bytes->resize(start + units * 2);
  // Taken after the resize, which may move the buffer.
  char* out = &(*bytes)[start];
  out = putUtf16Le(fields.timestamp, out);
  out = putUtf16Le(kLogSeparator, out);
  out = putUtf16Le(u"[", out);
  out = putUtf16Le(level, levelSize, out);
  out = putUtf16Le(u"]", out);
  for (const NativeString* field : rest) {
    out = putUtf16Le(kLogSeparator, out);
    out = putUtf16Le(*field, out);
  }
  putUtf16Le(kLogLineEnd, out);
}

// Adds the text as it is, after what |bytes| already holds, with no separator or line end.
void appendUtf16LeBytes(const NativeString& text, std::string* bytes) {
  const size_t start = bytes->size();
  bytes->resize(start + text.size() * 2);
  char* out = &(*bytes)[start];
  if (littleEndianHost()) {
    std::memcpy(out, text.data(), text.size() * 2);
    return;
  }
  for (char16_t unit : text) {
    *out++ = static_cast<char>(unit & 0xFF);
    *out++ = static_cast<char>((unit >> 8) & 0xFF);
  }
}

std::string utf16LeBytes(const NativeString& text) {
  std::string bytes;
  appendUtf16LeBytes(text, &bytes);
  return bytes;
}

}  // namespace brume
