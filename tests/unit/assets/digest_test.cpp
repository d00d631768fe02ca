/*
 * Checks the two steps that lead from an HTML page to the script sources of its content security
 * policy: cutting out the inline scripts, then hashing each one. A browser hashes the script text
 * exactly as it stands, so every space and line break between the tags has to survive the first
 * step.
 */
#include "assets/inline_scripts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace scribolt::tools;

TEST(InlineScripts, OnlyScriptElementsWithoutSourceOutsideComments) {
    struct Case {
        std::string_view html;
        std::vector<std::string_view> scripts;
    };
    // "data-src" is not "src", and a ">" within quotes does not end the tag. A script without an
    // end tag runs to the end of the text, but a start tag that is itself cut off yields nothing.
    const Case cases[] = {
        {"<script>a()</script>", {"a()"}},
        {"<SCRIPT type=module>b()</Script >", {"b()"}},
        {"<script src=x.js></script><script>c()</script>", {"c()"}},
        {"<script type=\"module\" src='/a.js'></script>", {}},
        {"<script data-src=\"x\">d()</script>", {"d()"}},
        {"<script data-x=\"a > b\">e()</script>", {"e()"}},
        {"<!-- <script>hidden()</script> --><script>f()</script>", {"f()"}},
        {"<scripts>g()</scripts>", {}},
        {"<script></script>", {""}},
        {"<script>\n  one();\n</script>\n<script>two()</script>", {"\n  one();\n", "two()"}},
        {"<script>unclosed()", {"unclosed()"}},
        {"<script", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
    }
}

// The digest names the script's exact bytes, whatever their length or content: the empty
// script, scripts that end inside one block, at the padding limit and span many blocks, and
// one that is not ASCII.
TEST(InlineScripts, DigestHasTheContentSecurityPolicyForm) {
    const std::string million(1'000'000, 'a');
    // The 56-letter text is the padding limit: SHA-256 adds at least 9 bytes, and 65 no longer fit
    // into a block of 64, so a second block is needed.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"window.first = 1;", "'sha256-zNRG+3FNcAc3J2NLImWFqTeU7m72PetsptJqkxWCv0A='"},
        {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
        {"abc", "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "'sha256-JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE='"},
        {million, "'sha256-zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA='"},
        {"document.title = \"\xE7\x94\xBB\xE5\x83\x8F\";",
         "'sha256-7TWQntL5ZpptHI+ym6M8qbzCwYjF6VY22uMF7wARdIY='"},
    };
    for (const auto& [script, digest] : cases) {
        EXPECT_EQ(script_digest(script), digest) << script.substr(0, 20);
        EXPECT_EQ(script_digest(script).size(), 53u);
    }
}

} // namespace
