#include "shell/semver.h"
#include "shell/url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, ParsesTheFormsTheConfigurationUses) {
    const auto dev = shell::parse_url("http://localhost:1420/");
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(dev->scheme, "http");
    EXPECT_EQ(dev->host, "localhost");
    EXPECT_EQ(dev->port, 1420);
    EXPECT_EQ(dev->path, "/");
    EXPECT_EQ(shell::to_string(*dev), "http://localhost:1420/");

    const auto bare = shell::parse_url("HTTPS://Example.org");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(shell::to_string(*bare), "https://example.org/");

    const auto mail = shell::parse_url("mailto:someone@example.org");
    ASSERT_TRUE(mail.has_value());
    EXPECT_EQ(mail->host, "");
    EXPECT_EQ(mail->path, "someone@example.org");
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
    for (const char* text :
         {"index.html", "1http://x/", "http://", "http://host:99999/", "http://host:12a/"}) {
        EXPECT_FALSE(shell::parse_url(text).has_value()) << text;
    }
}

TEST(Version, ParsesAndRefuses) {
    const auto v = shell::parse_version("0.1.0");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, (shell::Version{0, 1, 0, "", ""}));

    const auto pre = shell::parse_version("1.2.3-beta.1+build.5");
    ASSERT_TRUE(pre.has_value());
    EXPECT_EQ(pre->pre, "beta.1");
    EXPECT_EQ(pre->build, "build.5");

    for (const char* text : {"", "1", "1.2", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+", "1..3"}) {
        EXPECT_FALSE(shell::parse_version(text).has_value()) << text;
    }
}

} // namespace
