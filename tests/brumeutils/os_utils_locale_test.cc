// OSUtils::getPreferredLocale: the registry choice first, then the interface language
// (on Linux the POSIX locale).
#include <gtest/gtest.h>

#include "brumeutils/os_utils.h"
#include "brumeutils/string_utils.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"

namespace brume {
namespace {

using testsupport::SandboxTest;

constexpr const char* kVlcidKey = "Software\\Varnell\\VLCID";

class PreferredLocaleTest : public SandboxTest {
 protected:
  std::string preferred() {
    NativeString locale = u"untouched";
    EXPECT_TRUE(OSUtils::getPreferredLocale(locale));
    return toUtf8(locale);
  }
};

TEST_F(PreferredLocaleTest, LanguageTable) {
  struct Case {
    const char* posixLocale;  // nullptr: no variable set
    const char* expected;
  } cases[] = {
      {nullptr, "en_US"},         {"C", "en_US"},
      {"POSIX", "en_US"},         {"C.UTF-8", "en_US"},
      {"en_US.UTF-8", "en_US"},   {"en_GB.UTF-8", "en_GB"},
      {"en_AU", "en_US"},         {"en", "en_US"},
      {"de_CH.UTF-8", "de_DE"},   {"de_DE@euro", "de_DE"},
      {"ar_MA", "fr_MA"},         {"ar_DZ.UTF-8", "fr_MA"},
      {"ar_TN", "fr_MA"},         {"ar_EG", "en_AE"},
      {"ar_AE", "en_AE"},         {"ar", "en_AE"},
      {"pt_PT", "pt_BR"},         {"pt_BR.UTF-8", "pt_BR"},
      {"zh_CN.GB18030", "zh_CN"}, {"zh_SG", "zh_CN"},
      {"zh_TW.UTF-8", "zh_TW"},   {"zh_HK", "zh_TW"},
      {"es_MX", "es_MX"},         {"es_AR", "es_ES"},
      {"es_ES", "es_ES"},         {"fr_CA", "fr_CA"},
      {"fr_BE", "fr_FR"},         {"sr_RS", "hr_HR"},
      {"sr_RS@latin", "hr_HR"},   {"bs_BA", "hr_HR"},
      {"hr_HR", "hr_HR"},         {"he_IL", "en_IL"},
      {"iw_IL", "en_IL"},         {"nn_NO", "nb_NO"},
      {"nb_NO", "nb_NO"},         {"bg_BG", "bg_BG"},
      {"cs_CZ", "cs_CZ"},         {"da_DK", "da_DK"},
      {"el_GR", "el_GR"},         {"fi_FI", "fi_FI"},
      {"hu_HU", "hu_HU"},         {"it_CH", "it_IT"},
      {"ja_JP.eucJP", "ja_JP"},   {"ko_KR", "ko_KR"},
      {"nl_BE", "nl_NL"},         {"pl_PL", "pl_PL"},
      {"ro_RO", "ro_RO"},         {"ru_UA", "ru_RU"},
      {"sk_SK", "sk_SK"},         {"sv_FI", "sv_SE"},
      {"tr_TR", "tr_TR"},         {"uk_UA", "uk_UA"},
      {"sl_SI", "sl_SI"},         {"et_EE", "et_EE"},
      {"lv_LV", "lv_LV"},         {"lt_LT", "lt_LT"},
      {"ga_IE", "en_US"},         {"th_TH", "en_US"},
      {"DE_ch", "de_DE"},         {"", "en_US"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posixLocale ? c.posixLocale : "(unset)");
    if (c.posixLocale) {
      sandbox().setEnv("LANG", c.posixLocale);
    } else {
      sandbox().unsetEnv("LANG");
    }
    EXPECT_EQ(preferred(), c.expected);
  }
}

TEST_F(PreferredLocaleTest, VariablesInOrderOfStrength) {
  sandbox().setEnv("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(preferred(), "fr_FR");
  sandbox().setEnv("LC_MESSAGES", "it_IT.UTF-8");
  EXPECT_EQ(preferred(), "it_IT");
  sandbox().setEnv("LC_ALL", "ja_JP.UTF-8");
  EXPECT_EQ(preferred(), "ja_JP");
  sandbox().setEnv("LC_ALL", "");  // empty counts as unset
  EXPECT_EQ(preferred(), "it_IT");
}

// The language comes from the platform layer, whatever the variables say.
TEST_F(PreferredLocaleTest, ThePlatformsInterfaceLanguagePicksTheRow) {
  sandbox().setEnv("LANG", "fr_FR.UTF-8");
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.setUiLanguage({"de", ""});
  EXPECT_EQ(preferred(), "de_DE");
  fault.setUiLanguage({"zh", "SG"});
  EXPECT_EQ(preferred(), "zh_CN");
  fault.setUiLanguage({"", ""});
  EXPECT_EQ(preferred(), "en_US");
}

TEST_F(PreferredLocaleTest, RegistryChoiceWinsOverTheLocale) {
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.setUiLanguage({"ar", "MA"});
  EXPECT_EQ(preferred(), "fr_MA");
  sandbox().setRegistryValue("HKEY_CURRENT_USER", kVlcidKey, "QvLangPref", "de_DE");
  EXPECT_EQ(preferred(), "de_DE");
  // Whatever the text, it is taken as it is, up to a zero.
  sandbox().setRegistryValue("HKEY_CURRENT_USER", kVlcidKey, "QvLangPref",
                             std::string("xx_YY\0zz", 8));
  EXPECT_EQ(preferred(), "xx_YY");
  // An empty choice counts as none.
  sandbox().setRegistryValue("HKEY_CURRENT_USER", kVlcidKey, "QvLangPref", "");
  EXPECT_EQ(preferred(), "fr_MA");
  // Only the current user's value counts.
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", kVlcidKey, "QvLangPref", "ru_RU");
  EXPECT_EQ(preferred(), "fr_MA");
}

}  // namespace
}  // namespace brume
