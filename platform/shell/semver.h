// Semantic versions: MAJOR.MINOR.PATCH with optional pre-release and build parts, in the
// format of Semantic Versioning 2.0.0; parse_version refuses every text that the format refuses.
#pragma once

#include "base/result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;   // empty when there is no pre-release part
    std::string build; // empty when there is no build metadata

    bool operator==(const Version&) const = default;
};

struct VersionError {
    std::string message;
};

base::Result<Version, VersionError> parse_version(std::string_view text);

} // namespace shell
