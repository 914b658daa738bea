#include "platform/win32/ui_language_win32.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr char kSubtagSeparator = '-';
constexpr char kSortSeparator = '_';
constexpr size_t kScriptLength = 4;

bool allOf(const std::string& text, int (*test)(int)) {
  for (char c : text) {
    if (!test(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string upperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The subtags of |locale| before its sort order.
std::vector<std::string> subtagsOf(const std::string& locale) {
  const std::string name = locale.substr(0, locale.find(kSortSeparator));
  std::vector<std::string> subtags;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find(kSubtagSeparator, start);
    if (end == std::string::npos) end = name.size();
    subtags.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return subtags;
}

std::string languageOf(const std::string& locale) {
  const std::string language = subtagsOf(locale).front();
  if (language.size() < 2 || language.size() > 3 || !allOf(language, std::isalpha)) return "";
  return lowerCase(language);
}

std::string regionOf(const std::string& locale) {
  const std::vector<std::string> subtags = subtagsOf(locale);
  size_t index = 1;
  if (index < subtags.size() && subtags[index].size() == kScriptLength) ++index;
  if (index >= subtags.size()) return "";
  const std::string& region = subtags[index];
  const bool letters = region.size() == 2 && allOf(region, std::isalpha);
  const bool digits = region.size() == 3 && allOf(region, std::isdigit);
  return letters || digits ? upperCase(region) : "";
}

// "de-CH" for the language id 0x0807; "" when Windows knows no name for it.
std::string localeNameOf(LANGID language) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int length =
      ::LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0);
  if (length <= 1) return "";
  return toUtf8(name, static_cast<size_t>(length - 1));
}

}  // namespace

UiLanguage uiLanguage() {
  const LANGID interfaceLanguage = ::GetUserDefaultUILanguage();
  const LANGID regional = regionalLanguageOf(interfaceLanguage, ::GetUserDefaultLangID());
  return uiLanguageOf(localeNameOf(interfaceLanguage), localeNameOf(regional));
}

uint16_t regionalLanguageOf(uint16_t interfaceLanguage, uint16_t userLanguage) {
  return PRIMARYLANGID(userLanguage) == PRIMARYLANGID(interfaceLanguage) ? userLanguage
                                                                         : interfaceLanguage;
}

UiLanguage uiLanguageOf(const std::string& interfaceLocale, const std::string& regionalLocale) {
  UiLanguage result;
  result.language = languageOf(interfaceLocale);
  if (!result.language.empty()) result.region = regionOf(regionalLocale);
  return result;
}

}  // namespace platform::win32
