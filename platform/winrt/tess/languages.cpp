#include "languages.h"
#include "recognizer.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace winrt::tess {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// ISO 639-1 language codes and the names of their Tesseract language data. Chinese is handled
// apart because its script depends on the territory.
constexpr std::array<std::pair<std::string_view, std::string_view>, 44> kLanguageData{{
    {"ar", "ara"}, {"bg", "bul"}, {"ca", "cat"}, {"cs", "ces"}, {"da", "dan"}, {"de", "deu"},
    {"el", "ell"}, {"en", "eng"}, {"es", "spa"}, {"et", "est"}, {"eu", "eus"}, {"fa", "fas"},
    {"fi", "fin"}, {"fr", "fra"}, {"ga", "gle"}, {"gl", "glg"}, {"he", "heb"}, {"hi", "hin"},
    {"hr", "hrv"}, {"hu", "hun"}, {"id", "ind"}, {"is", "isl"}, {"it", "ita"}, {"ja", "jpn"},
    {"ko", "kor"}, {"lt", "lit"}, {"lv", "lav"}, {"ms", "msa"}, {"nb", "nor"}, {"nl", "nld"},
    {"nn", "nor"}, {"no", "nor"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"},
    {"sk", "slk"}, {"sl", "slv"}, {"sr", "srp"}, {"sv", "swe"}, {"th", "tha"}, {"tr", "tur"},
    {"uk", "ukr"}, {"vi", "vie"},
}};

// The folder that the engine itself uses when it is given none and TESSDATA_PREFIX is not set,
// fixed when the engine was built. The engine is asked once, by a set-up whose file reader
// refuses every file: the set-up fails without loading anything, but the engine has settled its
// folder by then. Its diagnostics go where every engine's do here, nowhere. Every engine set-up
// asks for the folder first, so this set-up never runs beside another.
std::string engine_default_directory() {
    static const std::string directory = [] {
        tesseract::TessBaseAPI api;
        api.SetVariable("debug_file", "/dev/null");
        api.Init(nullptr, 0, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr, false,
                 [](const char*, std::vector<char>*) { return false; });
        const char* path = api.GetDatapath();
        return std::string(path != nullptr ? path : "");
    }();
    return directory;
}

} // namespace

LocaleSettings locale_settings_from_environment() {
    return {env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG")};
}

std::string tesseract_code_for_locale(std::string_view locale) {
    // A locale name is language[_territory][.codeset][@modifier].
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    if (base == "C" || base == "POSIX") {
        return "eng";
    }
    const auto underscore = base.find('_');
    const std::string language = lower(base.substr(0, underscore));
    const std::string territory =
        underscore == std::string_view::npos ? std::string() : lower(base.substr(underscore + 1));
    if (language == "zh") {
        const bool traditional = territory == "tw" || territory == "hk" || territory == "mo";
        return traditional ? "chi_tra" : "chi_sim";
    }
    const auto found =
        std::ranges::find(kLanguageData, language, [](const auto& entry) { return entry.first; });
    return found != kLanguageData.end() ? std::string(found->second) : std::string();
}

std::vector<std::string>
languages_for_locale(const LocaleSettings& settings,
                     const std::function<bool(const std::string&)>& installed) {
    std::vector<std::string> locales;
    std::string_view list = settings.language;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty()) {
            locales.emplace_back(entry);
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (!settings.lc_all.empty()) {
        locales.push_back(settings.lc_all);
    } else if (!settings.lc_messages.empty()) {
        locales.push_back(settings.lc_messages);
    } else if (!settings.lang.empty()) {
        locales.push_back(settings.lang);
    } else if (locales.empty()) {
        locales.emplace_back("C");
    }

    std::vector<std::string> codes;
    for (const auto& locale : locales) {
        std::string code = tesseract_code_for_locale(locale);
        if (!code.empty() && std::ranges::find(codes, code) == codes.end() && installed(code)) {
            codes.push_back(std::move(code));
        }
    }
    return codes;
}

std::string tessdata_directory() {
    std::string prefix = env("TESSDATA_PREFIX");
    if (prefix.empty()) {
        prefix = engine_default_directory();
    }
    while (prefix.size() > 1 && prefix.back() == '/') {
        prefix.pop_back();
    }
    return prefix;
}

bool language_installed(const std::string& tessdata, const std::string& code) {
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(tessdata) / (code + ".traineddata"), error);
}

std::vector<std::string> user_profile_languages() {
    const std::string tessdata = tessdata_directory();
    return languages_for_locale(locale_settings_from_environment(), [&](const std::string& code) {
        return language_installed(tessdata, code);
    });
}

} // namespace winrt::tess
