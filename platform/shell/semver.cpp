/*
 * Parses version text by cutting it from the back: the build part comes off first, then the
 * pre-release part, and what is left must be three dot-separated numbers. Each cut narrows `text`,
 * so the next step sees only what remains. The first rule that is broken ends the parse with a
 * message, and no partly filled Version gets out.
 */
#include "semver.h"

#include <charconv>
#include <optional>

namespace shell {
namespace {

// One numeric component: digits only, no leading zero unless it is the only digit.
base::Result<std::uint64_t, VersionError> number(std::string_view part, const char* what) {
    if (part.empty()) {
        return std::unexpected(VersionError{std::string("empty string, expected a ") + what});
    }
    if (part.size() > 1 && part[0] == '0') {
        return std::unexpected(VersionError{std::string("invalid leading zero in ") + what});
    }
    // from_chars takes no sign or space and stops at the first non-digit, so for "1x" it succeeds
    // but leaves `end` before the "x"; comparing `end` with the end of the part catches that. A
    // number too large for 64 bits is refused through `ec`.
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) {
        return std::unexpected(VersionError{std::string("unexpected character in ") + what});
    }
    return value;
}

bool identifier_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// The dot-separated identifiers of a pre-release part or of build metadata: none may be empty
// or hold anything but ASCII letters, digits and "-". A pre-release identifier of digits alone
// is a number and so may not begin with a zero ("01"); build identifiers may ("001").
std::optional<VersionError> check_identifiers(std::string_view part, bool pre_release) {
    const char* what = pre_release ? "pre-release identifier" : "build metadata";
    std::size_t start = 0;
    while (true) {
        // A trailing dot leaves `start` equal to the size, where substr still gives an empty view,
        // so "a." is refused as an empty segment just as "a..b" is.
        const std::size_t dot = part.find('.', start);
        const std::string_view identifier =
            part.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (identifier.empty()) {
            return VersionError{std::string("empty identifier segment in ") + what};
        }
        for (const char c : identifier) {
            if (!identifier_character(c)) {
                return VersionError{std::string("unexpected character in ") + what};
            }
        }
        // "0a1" is not numeric because of its letter, so its leading zero is allowed; a lone "0"
        // passes by its size.
        const bool numeric = identifier.find_first_not_of("0123456789") == std::string_view::npos;
        if (pre_release && numeric && identifier.size() > 1 && identifier[0] == '0') {
            return VersionError{std::string("invalid leading zero in ") + what};
        }
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        start = dot + 1;
    }
}

} // namespace

base::Result<Version, VersionError> parse_version(std::string_view text) {
    Version v;
    // The "+" must be looked for before the "-", because build metadata may hold hyphens:
    // "1.0.0+a-b" has the build "a-b" and no pre-release part. A second "+" stays in the build
    // text and is refused there as a character.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        text = text.substr(0, plus);
        if (v.build.empty()) {
            return std::unexpected(VersionError{"empty build metadata"});
        }
        if (auto error = check_identifiers(v.build, false)) {
            return std::unexpected(std::move(*error));
        }
    }
    // Only the first "-" separates; later ones belong to the identifier, so "1.0.0-a-b" gives
    // "a-b".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        v.pre = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
        if (v.pre.empty()) {
            return std::unexpected(VersionError{"empty pre-release identifier"});
        }
        if (auto error = check_identifiers(v.pre, true)) {
            return std::unexpected(std::move(*error));
        }
    }
    const auto dot1 = text.find('.');
    // Without a first dot, `dot2` becomes npos as well, so the one check below covers both missing
    // dots.
    const auto dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) {
        return std::unexpected(VersionError{"expected MAJOR.MINOR.PATCH"});
    }
    v.major = TRY(number(text.substr(0, dot1), "major version number"));
    v.minor = TRY(number(text.substr(dot1 + 1, dot2 - dot1 - 1), "minor version number"));
    v.patch = TRY(number(text.substr(dot2 + 1), "patch version number"));
    return v;
}

} // namespace shell
