// OSUtils::getPreferredLocale: the user's own choice in the registry, else the user's
// interface language mapped onto the locales the products ship. Logs nothing.

#include "brumeutils/os_utils.h"
#include "brumeutils/string_utils.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr const char* kPreferenceRoot = "HKEY_CURRENT_USER";
constexpr const char* kPreferenceKey = "Software\\Varnell\\VLCID";
constexpr const char* kPreferenceValue = "QvLangPref";
constexpr const char* kFallbackLocale = "en_US";

// One language of the table: its locale code, or a choice by region.
struct LanguageRule {
  const char* languages;  // ISO 639 codes sharing the platform's primary language, "|"-separated
  const char* regions;    // regions ("|"-separated) that pick |regionalCode|; "" for none
  const char* regionalCode;
  const char* code;  // every other region
};

constexpr LanguageRule kLanguageTable[] = {
    {"ar", "DZ|MA|TN", "fr_MA", "en_AE"},  // Algeria, Morocco, Tunisia
    {"bg", "", "", "bg_BG"},
    {"zh", "CN|SG", "zh_CN", "zh_TW"},  // the PRC and Singapore
    {"cs", "", "", "cs_CZ"},
    {"da", "", "", "da_DK"},
    {"de", "", "", "de_DE"},
    {"el", "", "", "el_GR"},
    {"en", "GB", "en_GB", "en_US"},
    {"es", "MX", "es_MX", "es_ES"},
    {"fi", "", "", "fi_FI"},
    {"fr", "CA", "fr_CA", "fr_FR"},
    {"he|iw", "", "", "en_IL"},
    {"hu", "", "", "hu_HU"},
    {"it", "", "", "it_IT"},
    {"ja", "", "", "ja_JP"},
    {"ko", "", "", "ko_KR"},
    {"nl", "", "", "nl_NL"},
    {"nb|nn|no", "", "", "nb_NO"},  // Norwegian Bokmal and Nynorsk share one primary language
    {"pl", "", "", "pl_PL"},
    {"pt", "", "", "pt_BR"},  // every Portuguese region
    {"ro", "", "", "ro_RO"},
    {"ru", "", "", "ru_RU"},
    {"hr|sr|bs", "", "", "hr_HR"},  // Croatian, Serbian and Bosnian share one primary language
    {"sk", "", "", "sk_SK"},
    {"sv", "", "", "sv_SE"},
    {"tr", "", "", "tr_TR"},
    {"uk", "", "", "uk_UA"},
    {"sl", "", "", "sl_SI"},
    {"et", "", "", "et_EE"},
    {"lv", "", "", "lv_LV"},
    {"lt", "", "", "lt_LT"},
};

bool inList(const std::string& item, const char* list) {
  if (item.empty()) return false;
  const std::string items = std::string("|") + list + "|";
  return items.find("|" + item + "|") != std::string::npos;
}

std::string localeCodeFor(const platform::UiLanguage& ui) {
  for (const LanguageRule& rule : kLanguageTable) {
    if (!inList(ui.language, rule.languages)) continue;
    return inList(ui.region, rule.regions) ? rule.regionalCode : rule.code;
  }
  return kFallbackLocale;  // also no language at all
}

}  // namespace

bool OSUtils::getPreferredLocale(NativeString& locale) {
  // 1-2. The user's own choice.
  platform::RegistryValue stored;
  if (platform::env().readRegistryValue(kPreferenceRoot, kPreferenceKey, kPreferenceValue,
                                        platform::RegistryView::kDefault,
                                        platform::RegistryValueType::kString, &stored)) {
    NativeString chosen = toNative(stored.text);
    const size_t zero = chosen.find(u'\0');
    if (zero != NativeString::npos) chosen.resize(zero);
    if (!chosen.empty()) {
      locale = chosen;
      return true;
    }
  }
  // 3. The user's interface language.
  locale = toNative(localeCodeFor(platform::env().uiLanguage()));
  return true;
}

}  // namespace brume
