#include "assets/base64.h"
#include "assets/inline_scripts.h"
#include "assets/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace scribolt::tools;

std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string hex(std::span<const std::uint8_t> digest) {
    std::string out;
    for (const auto b : digest) {
        constexpr char digits[] = "0123456789abcdef";
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Messages that end inside one block, exactly at the padding limit, and span several blocks.
TEST(Sha256, KnownDigests) {
    const std::string million(1'000'000, 'a');
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [message, digest] : cases) {
        EXPECT_EQ(hex(sha256(bytes(message))), digest) << message.substr(0, 20);
    }
}

TEST(Base64, StandardAlphabetWithPadding) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64(bytes(plain)), encoded) << plain;
    }
}

TEST(InlineScripts, OnlyScriptElementsWithoutSourceOutsideComments) {
    struct Case {
        std::string_view html;
        std::vector<std::string_view> scripts;
    };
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

TEST(InlineScripts, DigestHasTheContentSecurityPolicyForm) {
    const std::string digest = script_digest("window.first = 1;");
    EXPECT_EQ(digest, "'sha256-zNRG+3FNcAc3J2NLImWFqTeU7m72PetsptJqkxWCv0A='");
    EXPECT_EQ(digest.size(), 53u);
}

} // namespace
