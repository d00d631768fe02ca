// The argument reader: takes one named argument out of a command call's body, or says in the
// shell's own words why it cannot.
#pragma once

#include "invoke.h"

#include "base/result.h"

#include <string>
#include <string_view>

namespace shell {

// The argument `key` of a call to `command` as a string. The error is the full text the page
// receives: "invalid args `key` for command `command`: " and the reason (a missing key, a raw
// byte payload instead of a JSON object, or a value of another type). A body that is JSON but not
// an object has no keys, so it reads as a missing key.
base::Result<std::string, std::string>
read_string_argument(const Payload& body, std::string_view command, std::string_view key);

// How the reason of a type mismatch names a JSON value: "unit value", "sequence", "map",
// "boolean `true`", "integer `5`", "floating point `1.5`", ...
std::string describe_value(const Json& value);

} // namespace shell
