// The user's interface language from the locale names of Windows.
#include "platform/win32/ui_language_win32.h"

#include <gtest/gtest.h>

#include <cctype>

namespace platform::win32 {
namespace {

TEST(Win32UiLanguageTest, LanguageAndRegionOfLocaleNames) {
  const struct {
    const char* interfaceLocale;
    const char* regionalLocale;
    const char* language;
    const char* region;
  } cases[] = {
      {"de-CH", "de-CH", "de", "CH"},
      {"de-DE", "de-CH", "de", "CH"},  // the region is the regional language's
      {"en-US", "en-GB", "en", "GB"},
      {"sr-Latn-RS", "sr-Latn-RS", "sr", "RS"},  // the script is passed over
      {"zh-Hans-CN", "zh-Hans-CN", "zh", "CN"},
      {"zh-Hans", "zh-Hans", "zh", ""},
      {"es-ES_tradnl", "es-ES_tradnl", "es", "ES"},  // so is the sort order
      {"es-419", "es-419", "es", "419"},
      {"haw-US", "haw-US", "haw", "US"},
      {"EN-us", "EN-us", "en", "US"},
      {"fr", "fr", "fr", ""},
      {"", "de-CH", "", ""},  // no language, so no region either
      {"x-IV", "x-IV", "", ""},
      {"toolong-US", "toolong-US", "", ""},
      {"de-CHE", "de-CHE", "de", ""},
      {"d3-CH", "d3-CH", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interfaceLocale) + " / " + c.regionalLocale);
    const UiLanguage ui = uiLanguageOf(c.interfaceLocale, c.regionalLocale);
    EXPECT_EQ(ui.language, c.language);
    EXPECT_EQ(ui.region, c.region);
  }
}

TEST(Win32UiLanguageTest, TheRegionComesFromTheUsersLanguageWhenTheyShareTheLanguage) {
  const struct {
    uint16_t interfaceLanguage;
    uint16_t userLanguage;
    uint16_t regional;
  } cases[] = {
      {0x0409, 0x0809, 0x0809},  // en-US interface, en-GB user: GB
      {0x0407, 0x0807, 0x0807},  // de-DE, de-CH: CH
      {0x0409, 0x0407, 0x0409},  // en-US, de-DE: another language, so US
      {0x041A, 0x241A, 0x241A},  // hr-HR, sr-Latn-RS: one primary language
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userLanguage);
    EXPECT_EQ(regionalLanguageOf(c.interfaceLanguage, c.userLanguage), c.regional);
  }
}

TEST(Win32UiLanguageTest, TheSystemNamesALanguage) {
  const UiLanguage ui = uiLanguage();
  ASSERT_GE(ui.language.size(), 2u);
  for (char c : ui.language)
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(c))) << ui.language;
  for (char c : ui.region) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << ui.region;
}

}  // namespace
}  // namespace platform::win32
