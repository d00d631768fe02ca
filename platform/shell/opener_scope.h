// Which addresses the opener service may hand to the system's default programs.
//
// The opener's scopes hold objects {"url": pattern}; "*" in a pattern matches any run of
// characters ("https://*"). An address is admitted when a pattern of some scope matches it
// whole and no denied pattern does. Addresses that run code or reach local files, such as
// "javascript:" and "file:" ones, match none of the patterns the application grants.
#pragma once

#include "acl.h"

#include "base/result.h"

#include <span>
#include <string>
#include <string_view>

namespace shell {

// On refusal the call's error text, "Not allowed to open url " followed by the address as
// given.
base::Result<void, std::string> admits_url(std::span<const acl::ScopeRecord* const> command_scopes,
                                           const acl::ScopeRecord* global, std::string_view url);

} // namespace shell
