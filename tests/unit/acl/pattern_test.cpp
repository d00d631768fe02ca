// Wildcard patterns: what they match as labels and as paths, and which texts do not compile.
#include "shell/acl_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::acl::Pattern;
using shell::acl::PatternError;

TEST(Pattern, Matches) {
    struct Row {
        std::string pattern;
        std::string text;
        bool as_label;
        bool as_path;
    };
    const std::vector<Row> rows{
        {"main", "main", true, true},
        {"main", "mainwindow", false, false},
        {"main", "Main", false, false},
        {"main", "", false, false},
        {"", "", true, true},
        {"main*", "main-2", true, true},
        {"*", "", true, true},
        {"*", "a/b", true, false},
        {"**", "a/b", true, true},
        {"**", "/home/user/picture.png", true, true},
        {"/data/*", "/data/a.png", true, true},
        {"/data/*", "/data/sub/a.png", true, false},
        {"/data/**", "/data/sub/a.png", true, true},
        {"/data/**", "/data", false, false},
        {"/data/**", "/database/x", false, false},
        {"?", "a", true, true},
        {"?", "/", true, false},
        {"?", "ab", false, false},
        {"win-[0-9]", "win-7", true, true},
        {"win-[0-9]", "win-x", false, false},
        {"[!a]x", "bx", true, true},
        {"[!a]x", "ax", false, false},
        {"[!a]", "/", true, false},
        {"[]]", "]", true, true},
        {"[*]", "*", true, true},
        {"[*]", "a", false, false},
        {"a*b*c", "aXbYc", true, true},
        {"a*b*c", "aXbY", false, false},
        {"https://*", "https://example.org/a", true, false},
        {"https://*", "http://example.org/", false, false},
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true, true},
        // Many stars against a long text that fails only at the end.
        {"*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("pattern \"" + row.pattern + "\" text \"" + row.text + "\"");
        const auto pattern = Pattern::compile(row.pattern);
        // The lines below dereference the result, which is allowed only when compiling succeeded.
        ASSERT_TRUE(pattern.has_value());
        EXPECT_EQ(pattern->source(), row.pattern);
        EXPECT_EQ(pattern->matches(row.text), row.as_label);
        EXPECT_EQ(pattern->matches_path(row.text), row.as_path);
    }
}

TEST(Pattern, CompileErrors) {
    struct Row {
        std::string pattern;
        PatternError error;
    };
    // Positions count from 0. An unclosed class is reported at its opening bracket, so "ab[!"
    // gives 2, and a bad range at its first character, so "[z-a]" gives 1.
    const std::vector<Row> rows{
        {"[", {0, "unclosed character class"}},
        {"ab[!", {2, "unclosed character class"}},
        {"x[a-", {1, "unclosed character class"}},
        {"[]", {0, "unclosed character class"}},
        {"[z-a]", {1, "invalid range in character class"}},
    };
    for (const Row& row : rows) {
        const auto pattern = Pattern::compile(row.pattern);
        ASSERT_FALSE(pattern.has_value()) << row.pattern;
        EXPECT_EQ(pattern.error(), row.error) << row.pattern;
    }
    // Failed capabilities pass this exact text on as their error, so a change of wording also
    // affects the resolver's tests.
    EXPECT_EQ(shell::acl::to_string({1, "invalid range in character class"}),
              "Pattern syntax error near position 1: invalid range in character class");
}

} // namespace
