/*
 * Builds the rotation header as one UTF-16 string: a rule, label and value lines, then the same
 * rule. The values arrive as UTF-8 and addLine widens each one. LogLevelFilter recognises the
 * header by its rule lines, so both must stay exactly kHeaderRule, alone on their line.
 */
#include "log/log_header.h"

#include "brumeutils/utf.h"
#include "log/log_line.h"

namespace brume {
namespace {

constexpr char16_t kProductVersionLabel[] = u"Pexa Version: ";
constexpr char16_t kOsNameLabel[] = u"OS Name: ";
constexpr char16_t kOsVersionLabel[] = u"OS Version: ";
constexpr char16_t kOsLocaleLabel[] = u"OS Locale: ";
constexpr char16_t kBitLabel[] = u"Bit: ";
constexpr char16_t kOsBuildLabel[] = u"OS Build Version: ";

void addLine(NativeString& text, const char16_t* label, const std::string& value) {
  text += label;
  text += utf8ToUtf16(value);
  text += kLogLineEnd;
}

}  // namespace

NativeString logHeaderText(const MachineSummary& summary) {
  NativeString text = NativeString(kHeaderRule) + kLogLineEnd;
  // Without a product version the whole line is left out; the other lines are written even when
  // their value is empty.
  if (summary.productVersion) addLine(text, kProductVersionLabel, *summary.productVersion);
  addLine(text, kOsNameLabel, summary.osName);
  addLine(text, kOsVersionLabel, summary.osVersion);
  addLine(text, kOsLocaleLabel, summary.osLocale);
  addLine(text, kBitLabel, summary.bitness);
  addLine(text, kOsBuildLabel, summary.osBuildVersion);
  text += kHeaderRule;
  text += kLogLineEnd;
  return text;
}

}  // namespace brume
