#include "shell/semver.h"
#include "shell/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using shell::Url;

TEST(Url, Components) {
    struct Case {
        const char* text;
        Url url;
    };
    const Case cases[] = {
        {"http://localhost:1420/", {"http", std::nullopt, "localhost", 1420, "/", {}, {}}},
        {"HTTPS://Example.org", {"https", std::nullopt, "example.org", {}, "/", {}, {}}},
        {"mailto:someone@example.org",
         {"mailto", std::nullopt, "", {}, "someone@example.org", {}, {}}},
        // The port of an IPv6 address is the one after its closing bracket.
        {"http://[::1]:8080/", {"http", std::nullopt, "::1", 8080, "/", {}, {}}},
        {"http://[FE80::1]/x", {"http", std::nullopt, "fe80::1", {}, "/x", {}, {}}},
        // User information is kept, not dropped.
        {"http://user:pw@host/p", {"http", "user:pw", "host", {}, "/p", {}, {}}},
        // An "@" after the host belongs to the path.
        {"http://a/b@c/", {"http", std::nullopt, "a", {}, "/b@c/", {}, {}}},
        {"ftp://anonymous@files.example:21",
         {"ftp", "anonymous", "files.example", 21, "/", {}, {}}},
        {"https://h/a%20b?q=1&r=%2F#top",
         {"https", std::nullopt, "h", {}, "/a%20b", "q=1&r=%2F", "top"}},
        {"https://h/?#", {"https", std::nullopt, "h", {}, "/", "", ""}},
        {"file:///tmp/x", {"file", std::nullopt, "", {}, "/tmp/x", {}, {}}},
        {"http://h:0/", {"http", std::nullopt, "h", 0, "/", {}, {}}},
        {"http://h:65535/", {"http", std::nullopt, "h", 65535, "/", {}, {}}},
    };
    for (const Case& c : cases) {
        const auto url = shell::parse_url(c.text);
        ASSERT_TRUE(url.has_value()) << c.text << ": " << url.error().message;
        EXPECT_EQ(url->scheme, c.url.scheme) << c.text;
        EXPECT_EQ(url->userinfo, c.url.userinfo) << c.text;
        EXPECT_EQ(url->host, c.url.host) << c.text;
        EXPECT_EQ(url->port, c.url.port) << c.text;
        EXPECT_EQ(url->path, c.url.path) << c.text;
        EXPECT_EQ(url->query, c.url.query) << c.text;
        EXPECT_EQ(url->fragment, c.url.fragment) << c.text;
    }
}

// Printing a parsed URL gives its normal form, and parsing that gives the same URL again.
TEST(Url, RoundTrip) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"http://localhost:1420/", "http://localhost:1420/"},
        {"HTTPS://Example.org", "https://example.org/"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"tel:+81-3-1234-5678", "tel:+81-3-1234-5678"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"http://[::1]/", "http://[::1]/"},
        {"http://user:pw@host/p", "http://user:pw@host/p"},
        {"http://@host/", "http://@host/"},
        {"https://h/a%20b?q=1&r=%2F#top", "https://h/a%20b?q=1&r=%2F#top"},
        {"https://h/?#", "https://h/?#"},
        {"https://h?q", "https://h/?q"},
        {"https://h#f", "https://h/#f"},
        {"file:///tmp/x", "file:///tmp/x"},
        {"file:/tmp/x", "file:///tmp/x"},
        // A file URL with a relative path has no authority (found by fuzzing: printing it with
        // one failed).
        {"file:*2scri/", "file:*2scri/"},
        {"http://host:/", "http://host/"},
        {"custom+scheme://h.example/a/b;c=d", "custom+scheme://h.example/a/b;c=d"},
        // Dot segments are removed, escaped ones too, as resolving a reference removes them.
        {"http://h/./a/../b", "http://h/b"},
        {"http://h/%2e%2E/x", "http://h/x"},
        {"urn:isbn:0451450523", "urn:isbn:0451450523"},
    };
    for (const Case& c : cases) {
        const auto url = shell::parse_url(c.text);
        ASSERT_TRUE(url.has_value()) << c.text << ": " << url.error().message;
        const std::string printed = shell::to_string(*url);
        EXPECT_EQ(printed, c.printed) << c.text;
        const auto again = shell::parse_url(printed);
        ASSERT_TRUE(again.has_value()) << printed;
        EXPECT_EQ(*again, *url) << c.text;
    }
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
    for (const char* text : {
             "index.html",
             "/absolute/path",
             "//host/no-scheme",
             "1http://x/",
             "http://",
             "http://host:99999/",
             "http://host:12a/",
             "http://host:-1/",
             "http://ho st/",   // a space in the host
             "http://ho%20st/", // the same space, escaped
             "http://[::1/",    // an unclosed IPv6 address
             "http://[zz]/",    // no IPv6 address at all
             "http://h/a%zzb",  // a malformed escape
             "http://ho<st>/",
         }) {
        EXPECT_FALSE(shell::parse_url(text).has_value()) << text;
    }
}

TEST(PercentDecode, EscapesAndLoneSigns) {
    struct Case {
        std::string_view text;
        std::string_view decoded;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a%20b", "a b"},
        {"%C3%BC%c3%bc", "\xC3\xBC\xC3\xBC"},
        {"%2F%5c", "/\\"},
        {"%FF", "\xFF"},
        {"%00x", std::string_view("\0x", 2)},
        // A "%" that starts no escape stays as it is.
        {"%zz", "%zz"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%%41", "%A"},
        {"%2541", "%41"}, // decoded once only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::percent_decode(c.text), c.decoded) << c.text;
    }
}

TEST(Version, Parses) {
    struct Case {
        const char* text;
        shell::Version version;
    };
    const Case cases[] = {
        {"0.1.0", {0, 1, 0, "", ""}},
        {"1.2.3-beta.1+build.5", {1, 2, 3, "beta.1", "build.5"}},
        {"1.0.0-alpha-1.0", {1, 0, 0, "alpha-1.0", ""}},
        {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
        {"1.0.0-x.7.z.92", {1, 0, 0, "x.7.z.92", ""}},
        {"1.0.0--", {1, 0, 0, "-", ""}},
        {"1.0.0-0a", {1, 0, 0, "0a", ""}}, // not a number, so its leading zero is allowed
        {"1.0.0+001", {1, 0, 0, "", "001"}},
        {"1.0.0+exp.sha.5114f85", {1, 0, 0, "", "exp.sha.5114f85"}},
        {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, "", ""}},
    };
    for (const Case& c : cases) {
        const auto v = shell::parse_version(c.text);
        ASSERT_TRUE(v.has_value()) << c.text << ": " << v.error().message;
        EXPECT_EQ(*v, c.version) << c.text;
    }
}

TEST(Version, RefusesWhatTheFormatRefuses) {
    for (const char* text : {
             "",           "1",      "1.2",    "1.2.3.4", "01.2.3",
             "1.02.3",     "1.2.03", "1.2.x",  "1..3",    "v1.2.3",
             " 1.2.3",     "1.2.3 ", "-1.2.3", "+1.2.3",  "18446744073709551616.0.0",
             "1.2.3-",     // empty pre-release
             "1.2.3+",     // empty build metadata
             "1.2.3-01",   // numeric pre-release identifier with a leading zero
             "1.2.3-a.00", // the same, not the first identifier
             "1.2.3-a..b", // empty pre-release identifier
             "1.2.3-a.",   // the same, at the end
             "1.2.3-.a",   // the same, at the start
             "1.2.3+a..b", // empty build identifier
             "1.2.3-a_b",  // a character outside letters, digits and "-"
             "1.2.3+a+b",  // a second "+"
             "1.2.3-ä",
         }) {
        EXPECT_FALSE(shell::parse_version(text).has_value()) << text;
    }
}

} // namespace
