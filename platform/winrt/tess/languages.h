#pragma once

// The choice of recognition languages from the user's locale settings.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace winrt::tess {

// The locale variables that name the user's languages, as read from the environment (an unset
// variable reads as empty).
struct LocaleSettings {
    std::string language;    // LANGUAGE: a colon-separated list in preference order
    std::string lc_all;      // LC_ALL
    std::string lc_messages; // LC_MESSAGES
    std::string lang;        // LANG
};

LocaleSettings locale_settings_from_environment();

// The Tesseract language code for one locale name such as "ja_JP.UTF-8", "zh_TW" or "C";
// empty when the language has no known language data.
std::string tesseract_code_for_locale(std::string_view locale);

// The Tesseract codes of the user's languages in preference order, each once, keeping only those
// for which `installed` answers true. The LANGUAGE list comes first, then the locale that
// LC_ALL, LC_MESSAGES or LANG (the first that is set) names; no setting at all means the C
// locale, which is English.
std::vector<std::string>
languages_for_locale(const LocaleSettings& settings,
                     const std::function<bool(const std::string&)>& installed);

// The folder that holds the language data, found as Tesseract finds it: TESSDATA_PREFIX when it
// is set, otherwise the engine's own default folder.
std::string tessdata_directory();

// True when `<tessdata>/<code>.traineddata` exists.
bool language_installed(const std::string& tessdata, const std::string& code);

} // namespace winrt::tess
