// Whether the opener service may open a URL: the refusal text, or nothing when it may.
#pragma once

#include "acl.h"
#include "invoke.h"

#include <optional>
#include <string>
#include <string_view>

namespace shell {

std::optional<std::string> check_opener_url(const acl::Store& store, const Invoke& call,
                                            std::string_view url);

} // namespace shell
