#pragma once
// One line of the log file and its bytes.
#include <cstdint>
#include <string>

#include "brumeutils/strings.h"
#include "log/log_message.h"

namespace brume {

constexpr char16_t kLogSeparator[] = u" | ";
// Lines end as on Windows, so that the file has the same bytes on every platform.
constexpr char16_t kLogLineEnd[] = u"\r\n";
// The byte-order mark of a UTF-16 little-endian file.
constexpr char kUtf16LeBom[] = "\xFF\xFE";
constexpr char kUtf16BeBom[] = "\xFE\xFF";

// The local date and time of |micros| as "%x %X" in the current locale, ":" and the
// milliseconds as three digits.
NativeString logTimestamp(int64_t micros);

// The same timestamps for the lines of one writer: the date and time text is made once a
// second, which spares most lines the time zone and strftime. Not thread-safe.
class LogTimestamps {
 public:
  NativeString at(int64_t micros);
  // The same into |stamp|, whose room is reused.
  void assign(int64_t micros, NativeString* stamp);

 private:
  int64_t second_ = 0;
  NativeString dateTime_;  // of second_; empty until the first call
};

// timestamp | [LEVEL] | pid | NIM | KSM | tag |  |  | thread | message, and the line end.
NativeString formatLogLine(const LogMessage& fields);

// The same line appended to |bytes| as UTF-16 little-endian bytes, with no text of its own.
void appendLogLineUtf16Le(const LogMessage& fields, std::string* bytes);

// The decimal digits of |value|, for the process and thread fields.
NativeString decimalField(uint64_t value);
void assignDecimalField(uint64_t value, NativeString* field);
// The same, unless *field already holds the digits of |value| (*writtenFrom is the number
// it was last written from, kept beside it).
void assignDecimalField(uint64_t value, NativeString* field, uint64_t* writtenFrom);

// |text| as UTF-16 little-endian bytes (no byte-order mark), returned or appended.
std::string utf16LeBytes(const NativeString& text);
void appendUtf16LeBytes(const NativeString& text, std::string* bytes);

}  // namespace brume
