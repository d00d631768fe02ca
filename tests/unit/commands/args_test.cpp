/*
 * Pins the exact error texts for reading one string argument from a call's payload. Each case
 * passes a JSON or byte payload through one helper, which turns the result into a single
 * comparable string. The cases cover a missing key, a byte payload, a value of another type and a
 * string that is accepted.
 */
#include "shell/args.h"

#include <gtest/gtest.h>

namespace {

using shell::Bytes;
using shell::Json;
using shell::Payload;
using shell::read_string_argument;

const std::string prefix = "invalid args `filePath` for command `extract_text`: ";

// The "ok: " mark keeps a success apart from an error, even when the accepted string is empty.
std::string error_for(const Payload& body) {
    auto result = read_string_argument(body, "extract_text", "filePath");
    return result ? "ok: " + *result : result.error();
}

TEST(ArgumentReader, MissingKeyAndBytePayload) {
    EXPECT_EQ(error_for(Json::object()),
              prefix + "command extract_text missing required key filePath");
    EXPECT_EQ(error_for(Json{{"filepath", "/a.png"}, {"path", "/b.png"}}),
              prefix + "command extract_text missing required key filePath")
        << "keys are matched exactly";
    EXPECT_EQ(error_for(Json::array({"/a.png"})),
              prefix + "command extract_text missing required key filePath")
        << "a body that is no object has no keys";
    EXPECT_EQ(error_for(Bytes{'/', 'a'}),
              prefix + "command extract_text expected a value for key filePath but the IPC call "
                       "used a bytes payload");
    // A bytes payload without content is still reported as bytes, not as a missing key.
    EXPECT_EQ(error_for(Bytes{}),
              prefix + "command extract_text expected a value for key filePath but the IPC call "
                       "used a bytes payload");
}

TEST(ArgumentReader, ValueOfAnotherTypeIsNamed) {
    // 18446744073709551615 is the largest unsigned 64-bit value and would come out wrong through a
    // signed integer. Floating point values are expected without an exponent and with a fractional
    // digit: 1e21 is written out in full, 1.5e-7 becomes 0.00000015, and -0.0 keeps its sign.
    const struct {
        Json value;
        std::string found;
    } cases[] = {
        {nullptr, "unit value"},
        {Json::array({1, 2}), "sequence"},
        {Json::object(), "map"},
        {true, "boolean `true`"},
        {false, "boolean `false`"},
        {5, "integer `5`"},
        {-5, "integer `-5`"},
        {Json::parse("18446744073709551615"), "integer `18446744073709551615`"},
        {1.5, "floating point `1.5`"},
        {Json::parse("2.0"), "floating point `2.0`"},
        {Json::parse("-0.0"), "floating point `-0.0`"},
        {Json::parse("1e21"), "floating point `1000000000000000000000.0`"},
        {Json::parse("1.5e-7"), "floating point `0.00000015`"},
        {Json::parse("0.1"), "floating point `0.1`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(error_for(Json{{"filePath", c.value}}),
                  prefix + "invalid type: " + c.found + ", expected a string");
    }
}

TEST(ArgumentReader, StringIsTakenAsItIsAndOtherKeysAreIgnored) {
    EXPECT_EQ(error_for(Json{{"filePath", "/home/u/写真 \"1\".png"}, {"extra", 1}}),
              "ok: /home/u/写真 \"1\".png");
    // An empty string is a valid value, not a missing one.
    EXPECT_EQ(error_for(Json{{"filePath", ""}}), "ok: ");
}

} // namespace
