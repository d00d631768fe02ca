/*
 * Reads one string argument from a call's body and words the error when that fails. The checks run
 * from the outside in: the kind of payload, then the presence of the key, then the type of the
 * value. Each failure passes through reason, which puts the same opening before the detail, and a
 * wrong type is named by describe_value.
 */
#include "args.h"

#include <charconv>
#include <cmath>

namespace shell {
namespace {

// A floating-point number written the way the reader names it: the shortest digits that read
// back as the same number, never in exponent form, and always with a decimal point.
std::string format_float(double value) {
    if (!std::isfinite(value)) {
        // NaN is the one value that differs from itself, so this test must come before the sign is
        // looked at.
        return value != value ? "NaN" : (value < 0 ? "-inf" : "inf");
    }
    // Fixed notation can be long: the largest double has 309 digits, and the smallest ones need
    // over 300 zeros after the point. The buffer holds either with room for a sign.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
    // Whole numbers come out without a point, so 5 gives "5" and becomes "5.0", which keeps it
    // apart from an integer in the message.
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string reason(std::string_view command, std::string_view key, const std::string& detail) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += detail;
    return text;
}

} // namespace

std::string describe_value(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "unit value";
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    case Json::value_t::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // The JSON parser stores negative whole numbers as signed and the others as unsigned. Reading
    // each with its own type keeps values above the signed 64-bit range intact.
    case Json::value_t::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
        return "floating point `" + format_float(value.get<double>()) + "`";
    case Json::value_t::string:
        return "string \"" + value.get_ref<const std::string&>() + "\"";
    case Json::value_t::binary:
        return "byte array";
    case Json::value_t::discarded:
        break;
    }
    return "unit value";
}

base::Result<std::string, std::string>
read_string_argument(const Payload& body, std::string_view command, std::string_view key) {
    const Json* json = std::get_if<Json>(&body);
    if (!json) {
        return std::unexpected(reason(command, key,
                                      "command " + std::string(command) +
                                          " expected a value for key " + std::string(key) +
                                          " but the IPC call used a bytes payload"));
    }
    // Only an object is searched; other JSON takes end() and falls into the missing-key error.
    const auto it = json->is_object() ? json->find(key) : json->end();
    if (!json->is_object() || it == json->end()) {
        return std::unexpected(reason(command, key,
                                      "command " + std::string(command) + " missing required key " +
                                          std::string(key)));
    }
    // There is no conversion: a number 5 is refused as "integer `5`", and a null value counts as
    // present but of the wrong type.
    if (!it->is_string()) {
        return std::unexpected(
            reason(command, key, "invalid type: " + describe_value(*it) + ", expected a string"));
    }
    return it->get<std::string>();
}

} // namespace shell
