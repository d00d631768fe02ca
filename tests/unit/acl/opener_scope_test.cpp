// Which addresses the opener may open under the application's grants.
#include "permissions/permissions.h"
#include "shell/opener_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::acl::ScopeRecord;
using Json = nlohmann::json;

TEST(OpenerScope, DefaultAddressKinds) {
    const shell::acl::Store store = scribolt::build_access_control_store();
    const ScopeRecord* global = shell::acl::global_scope(store, "opener");
    // A null scope would get every row refused, so the test stops here and names the real cause
    // instead of failing on each admitted address.
    ASSERT_NE(global, nullptr);
    struct Row {
        std::string url;
        bool admitted;
    };
    const std::vector<Row> rows{
        {"mailto:someone@example.org", true}, {"tel:+493012345", true},
        {"http://example.org/", true},        {"https://example.org/a?b=c#d", true},
        {"javascript:alert(1)", false},       {"JavaScript:alert(1)", false},
        {"file:///etc/passwd", false},        {"file://host/share", false},
        {"ftp://example.org/", false},        {"https:example.org", false},
        {" https://example.org/", false},     {"", false},
    };
    // The rows run against the application's real grants with no command scope, so a change to
    // those grants shows up here. The text is matched as given: one leading space is enough to get
    // an https address refused.
    for (const Row& row : rows) {
        const auto result = shell::admits_url({}, global, row.url);
        EXPECT_EQ(result.has_value(), row.admitted) << row.url;
        // EXPECT_EQ above does not stop the test, and error() may be read only when the result
        // holds no value, hence the second condition.
        if (!row.admitted && !result) {
            EXPECT_EQ(result.error(), "Not allowed to open url " + row.url);
        }
    }
}

TEST(OpenerScope, DeniedWinsAndNothingIsOpenedWithoutAScope) {
    const ScopeRecord global{{Json{{"url", "https://*"}}},
                             {Json{{"url", "https://evil.example/*"}}}};
    EXPECT_TRUE(shell::admits_url({}, &global, "https://good.example/").has_value());
    EXPECT_FALSE(shell::admits_url({}, &global, "https://evil.example/x").has_value());

    // A command scope widens what the global one allows; its denial narrows it.
    const ScopeRecord command{{Json{{"url", "tel:*"}}}, {Json{{"url", "https://good.example/*"}}}};
    const ScopeRecord* scopes[] = {&command};
    EXPECT_TRUE(shell::admits_url(scopes, &global, "tel:110").has_value());
    EXPECT_FALSE(shell::admits_url(scopes, &global, "https://good.example/").has_value());

    // Without a single scope nothing can allow the address, so refusal is the default.
    EXPECT_FALSE(shell::admits_url({}, nullptr, "https://good.example/").has_value());
    // Entries that are not {"url": text} allow nothing, and as denials refuse everything.
    const ScopeRecord odd{{Json("https://*"), Json{{"path", "**"}}}, {}};
    EXPECT_FALSE(shell::admits_url({}, &odd, "https://good.example/").has_value());
    const ScopeRecord odd_deny{{Json{{"url", "https://*"}}}, {Json(42)}};
    EXPECT_FALSE(shell::admits_url({}, &odd_deny, "https://good.example/").has_value());
}

} // namespace
