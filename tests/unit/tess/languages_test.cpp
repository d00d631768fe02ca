/*
 * Checks how locale settings become an ordered list of Tesseract language codes, how a single
 * locale name maps to one code, and which directory the language data is taken from. The first two
 * are tables of inputs and results; the list is tested against a made-up set of installed
 * languages, so it doesn't depend on the machine. The directory test does: it changes the process
 * environment and looks for real language data on disk.
 */
#include "languages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>

namespace winrt::tess {
namespace {

struct LocaleCase {
    const char* name;
    // Filled by position in the table: the language list, then LC_ALL, LC_MESSAGES and LANG.
    LocaleSettings settings;
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// messages instead of the object's bytes.
void PrintTo(const LocaleCase& c, std::ostream* out) {
    *out << c.name;
}

class LanguagesForLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(LanguagesForLocale, PicksInstalledLanguagesInPreferenceOrder) {
    // French and simplified Chinese are left out on purpose: "fr:ja" must come down to jpn, and
    // "zh_TW:zh_CN" to chi_tra alone.
    const std::set<std::string> installed{"eng", "jpn", "deu", "chi_tra"};
    const auto& c = GetParam();
    EXPECT_EQ(languages_for_locale(
                  c.settings, [&](const std::string& code) { return installed.contains(code); }),
              c.expected);
}

// English stands in when no language is asked for, but not when the ones asked for are missing:
// "fr:es" gives an empty list. The lambda at the end turns each name into part of a test name, so
// names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguagesForLocale,
    testing::Values(
        LocaleCase{"language_list_then_locale", {"ja:en", "", "", "ja_JP.UTF-8"}, {"jpn", "eng"}},
        LocaleCase{"language_list_order_kept", {"en:ja", "", "", ""}, {"eng", "jpn"}},
        LocaleCase{"empty_entries_skipped", {":de::", "", "", ""}, {"deu"}},
        LocaleCase{"lc_all_over_lang", {"", "de_DE.UTF-8", "", "ja_JP.UTF-8"}, {"deu"}},
        LocaleCase{"lc_messages_over_lang", {"", "", "ja_JP", "de_DE"}, {"jpn"}},
        LocaleCase{"lang_alone", {"", "", "", "ja_JP.UTF-8"}, {"jpn"}},
        LocaleCase{"c_locale_is_english", {"", "", "", "C"}, {"eng"}},
        LocaleCase{"c_utf8_is_english", {"", "C.UTF-8", "", ""}, {"eng"}},
        LocaleCase{"posix_is_english", {"", "", "", "POSIX"}, {"eng"}},
        LocaleCase{"nothing_set_is_english", {"", "", "", ""}, {"eng"}},
        LocaleCase{"unknown_language_empty", {"", "", "", "xx_YY.UTF-8"}, {}},
        LocaleCase{"not_installed_dropped", {"fr:ja", "", "", "fr_FR"}, {"jpn"}},
        LocaleCase{"none_installed_empty", {"fr:es", "", "", "it_IT"}, {}},
        LocaleCase{"duplicates_once", {"ja_JP:ja:en_US:en", "", "", "en_GB.UTF-8"}, {"jpn", "eng"}},
        LocaleCase{"territory_picks_chinese_script", {"zh_TW:zh_CN", "", "", ""}, {"chi_tra"}},
        LocaleCase{"modifier_ignored", {"", "", "", "de_DE@euro"}, {"deu"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TesseractCodeForLocale, MapsLanguageAndTerritory) {
    // Case doesn't matter ("EN_us" gives eng), and the territory decides only for Chinese here: HK
    // gives the traditional script, SG and a bare "zh" the simplified one.
    const std::vector<std::pair<std::string, std::string>> cases{{"ja_JP.UTF-8", "jpn"},
                                                                 {"en", "eng"},
                                                                 {"EN_us", "eng"},
                                                                 {"fr_CA", "fra"},
                                                                 {"pt_BR", "por"},
                                                                 {"nl_BE.UTF-8", "nld"},
                                                                 {"ru_RU", "rus"},
                                                                 {"ko_KR", "kor"},
                                                                 {"zh_CN.UTF-8", "chi_sim"},
                                                                 {"zh_SG", "chi_sim"},
                                                                 {"zh_HK", "chi_tra"},
                                                                 {"zh", "chi_sim"},
                                                                 {"C", "eng"},
                                                                 {"", ""},
                                                                 {"klingon", ""},
                                                                 {"jp_JP", ""}};
    for (const auto& [locale, code] : cases) {
        EXPECT_EQ(tesseract_code_for_locale(locale), code) << locale;
    }
}

TEST(TessdataDirectory, FollowsTheEnvironmentLikeTheEngine) {
    const char* saved = std::getenv("TESSDATA_PREFIX");
    // Copied at once, because the calls below that change the environment may invalidate the
    // pointer from getenv.
    const std::string previous = saved != nullptr ? saved : "";

    // Without the variable, the engine's own default: Debian's package puts the data there.
    ::unsetenv("TESSDATA_PREFIX");
    // The checks up to the restoring step are EXPECT, not ASSERT: an early return would leave the
    // changed variable to later tests.
    EXPECT_EQ(tessdata_directory(), "/usr/share/tesseract-ocr/5/tessdata");
    EXPECT_TRUE(language_installed(tessdata_directory(), "eng"));
    ::setenv("TESSDATA_PREFIX", "", 1);
    EXPECT_EQ(tessdata_directory(), "/usr/share/tesseract-ocr/5/tessdata");
    ::setenv("TESSDATA_PREFIX", "/opt/data/", 1);
    // The trailing slash is dropped.
    EXPECT_EQ(tessdata_directory(), "/opt/data");

    // Here the old pointer only tells whether the variable was set; its text comes from the copy.
    if (saved != nullptr) {
        ::setenv("TESSDATA_PREFIX", previous.c_str(), 1);
    } else {
        ::unsetenv("TESSDATA_PREFIX");
    }
}

} // namespace
} // namespace winrt::tess
