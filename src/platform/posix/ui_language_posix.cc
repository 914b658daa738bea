#include "platform/posix/ui_language_posix.h"

#include <cctype>
#include <cstdlib>

namespace platform::posix {
namespace {

// The variables that name the language of messages, strongest first.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
// Locales of the C library that name no language of their own.
constexpr const char* kNoLanguage[] = {"c", "posix"};

}  // namespace

UiLanguage uiLanguageOf(const std::string& locale) {
  const std::string name = locale.substr(0, locale.find_first_of(".@"));
  const size_t underscore = name.find('_');
  UiLanguage result;
  result.language = name.substr(0, underscore);
  result.region = underscore == std::string::npos ? "" : name.substr(underscore + 1);
  for (char& c : result.language)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : result.region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* none : kNoLanguage) {
    if (result.language == none) return UiLanguage();
  }
  return result;
}

std::string messagesLocale() {
  for (const char* variable : kLocaleVariables) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

}  // namespace platform::posix
