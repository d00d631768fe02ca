// Resolving capabilities over a small catalogue made for the purpose: how sets expand, how
// scopes are numbered and merged, and which grants fail.
#include "shell/acl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace shell::acl;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// Builds a permission from the parts a test cares about. Leaving both command lists empty matters:
// such a permission contributes to the global scope of its service instead of to a command.
PermissionEntry entry(std::string id, Strings allowed, Strings denied = {},
                      std::optional<std::vector<ScopeEntry>> scope = std::nullopt) {
    PermissionEntry e;
    e.identifier = std::move(id);
    e.commands_allowed = std::move(allowed);
    e.commands_denied = std::move(denied);
    e.scope_allowed = std::move(scope);
    return e;
}

void put(ServiceManifest& m, PermissionEntry e) {
    // The key is copied out first, because moving the entry into the map also moves its identifier
    // away.
    std::string key = e.identifier;
    m.permissions.emplace(std::move(key), std::move(e));
}

void put(ServiceManifest& m, std::string id, Strings members) {
    // The id is needed twice, as key and as the set's own name, so it is copied and only the
    // members are moved.
    m.sets.emplace(id, PermissionSet{id, "", std::move(members)});
}

// "svc" and "core:other", with sets that nest, cross manifests, loop and dangle.
Catalogue small_catalogue() {
    ServiceManifest svc;
    // Expands to b, then through "group" to a, the denied c and finally x of the other manifest,
    // so a single grant exercises nesting and crossing.
    svc.default_set = PermissionSet{"default", "", {"allow-b", "group"}};
    put(svc, entry("allow-a", {"a"}));
    put(svc, entry("allow-b", {"b"}));
    put(svc, entry("deny-c", {}, {"c"}));
    put(svc, entry("scoped", {"s"}, {}, std::vector<ScopeEntry>{"/p"}));
    put(svc, entry("scoped-too", {"t"}, {}, std::vector<ScopeEntry>{"/q"}));
    // Has a scope but no commands, so "/g" applies to the whole service.
    put(svc, entry("global-one", {}, {}, std::vector<ScopeEntry>{"/g"}));
    put(svc, entry("empty", {}));
    // A member without a prefix is looked up in the same manifest. In "core:other:default" the
    // manifest name itself has a colon, so the name ends at the last colon, not at the first.
    put(svc, "group", {"allow-a", "deny-c", "core:other:default"});
    // Members in the opposite of key order, so the scope numbers show which order was used.
    put(svc, "both-scoped", {"scoped-too", "scoped"});
    // The two sets name each other, so an expansion that did not track the sets it is inside would
    // never end.
    put(svc, "loop", {"allow-a", "loop-back"});
    put(svc, "loop-back", {"loop"});
    // The first member is valid, which shows that one bad member fails the whole grant.
    put(svc, "dangling", {"allow-a", "nothing-here"});

    ServiceManifest other;
    other.default_set = PermissionSet{"default", "", {"allow-x"}};
    put(other, entry("allow-x", {"x"}));

    ServiceManifest bare; // no default set

    Catalogue catalogue;
    catalogue.emplace("svc", std::move(svc));
    catalogue.emplace("core:other", std::move(other));
    catalogue.emplace("bare", std::move(bare));
    return catalogue;
}

// Leaves webviews, local and remote at their defaults; the first test relies on local being true
// by default.
Capability main_window(std::vector<Grant> grants) {
    Capability c;
    c.windows = {"main"};
    c.grants = std::move(grants);
    return c;
}

// Callers read the result after the catalogue built here has been destroyed, so the result has to
// own what it holds.
Resolved resolve_ok(const Capability& capability) {
    const Catalogue catalogue = small_catalogue();
    auto resolved = resolve(catalogue, std::span(&capability, 1));
    // The message is evaluated only if the check fails, so error() is not called on a success.
    EXPECT_TRUE(resolved.has_value()) << resolved.error();
    // ASSERT macros need a void function, so after a failed check an empty result goes back and
    // the caller carries on with it.
    return resolved ? std::move(*resolved) : Resolved{};
}

// Keeps the table's own order. The expectations below list the keys sorted, not in the order in
// which they were resolved.
Strings keys(const CommandTable& table) {
    Strings out;
    for (const auto& [key, entries] : table) {
        out.push_back(key);
    }
    return out;
}

TEST(Resolve, DefaultSetExpandsNestedAndCrossManifestMembers) {
    // x is expanded last but comes first in the list, because the keys are compared in key order.
    // None of these permissions has a scope and the grant adds none, so no scope number is handed
    // out.
    const Resolved r = resolve_ok(main_window({{"svc", "default", {}, {}}}));
    EXPECT_EQ(keys(r.allowed), (Strings{"plugin:other|x", "plugin:svc|a", "plugin:svc|b"}));
    EXPECT_EQ(keys(r.denied), (Strings{"plugin:svc|c"}));
    EXPECT_TRUE(r.command_scope.empty());
    EXPECT_TRUE(r.global_scope.empty());
    for (const auto& [key, entries] : r.allowed) {
        ASSERT_EQ(entries.size(), 1U) << key;
        EXPECT_TRUE(entries[0].context.local);
        ASSERT_EQ(entries[0].windows.size(), 1U);
        EXPECT_EQ(entries[0].windows[0].source(), "main");
        EXPECT_FALSE(entries[0].scope_id.has_value());
    }
}

TEST(Resolve, CommandScopesAreNumberedInResolutionOrder) {
    // Numbers start at 1 and go only to permissions that end up with a scope. "allow-a" has none
    // of its own, but the two lists in its grant, allowed then denied, are enough to give it
    // number 3.
    const Resolved r = resolve_ok(main_window({
        {"svc", "both-scoped", {}, {}},
        {"svc", "allow-a", {Json("/extra")}, {Json("/no")}},
    }));
    // "scoped-too" is expanded first, then "scoped", then the second grant.
    EXPECT_EQ(r.allowed.at("plugin:svc|t").at(0).scope_id, 1U);
    EXPECT_EQ(r.allowed.at("plugin:svc|s").at(0).scope_id, 2U);
    EXPECT_EQ(r.allowed.at("plugin:svc|a").at(0).scope_id, 3U);
    const std::map<std::uint64_t, ScopeRecord> expected{
        {1, {{Json("/q")}, {}}},
        {2, {{Json("/p")}, {}}},
        {3, {{Json("/extra")}, {Json("/no")}}},
    };
    EXPECT_EQ(r.command_scope, expected);
}

TEST(Resolve, GrantScopeFollowsThePermissionsOwn) {
    // The permission's "/p" and the grant's "/extra" share one record, the permission's entry
    // first. The denial comes from the grant alone.
    const Resolved r = resolve_ok(main_window({{"svc", "scoped", {Json("/extra")}, {Json("/d")}}}));
    const std::map<std::uint64_t, ScopeRecord> expected{
        {1, {{Json("/p"), Json("/extra")}, {Json("/d")}}}};
    EXPECT_EQ(r.command_scope, expected);
}

TEST(Resolve, PermissionsWithoutCommandsFormTheGlobalScope) {
    // Even a permission with neither commands nor scope leaves an empty record under its service
    // name, so the service is present in the map.
    const Resolved only_empty = resolve_ok(main_window({{"svc", "empty", {}, {}}}));
    EXPECT_EQ(only_empty.global_scope, (std::map<std::string, ScopeRecord>{{"svc", {}}}));
    EXPECT_TRUE(only_empty.allowed.empty());

    // Both permissions feed the same record of "svc": the first adds nothing, the second "/g".
    // Global records are keyed by service and use up no command scope number.
    const Resolved r = resolve_ok(main_window({
        {"svc", "empty", {}, {}},
        {"svc", "global-one", {}, {}},
    }));
    EXPECT_EQ(r.global_scope, (std::map<std::string, ScopeRecord>{{"svc", {{Json("/g")}, {}}}}));
    EXPECT_TRUE(r.command_scope.empty());
}

// x is reached directly by the first grant and through "group" by the second. The two entries are
// equal but are not merged, whereas a is reached once and has one.
TEST(Resolve, EveryGrantAddsItsOwnEntries) {
    const Resolved r = resolve_ok(main_window({
        {"core:other", "default", {}, {}},
        {"svc", "group", {}, {}},
    }));
    const auto& x = r.allowed.at("plugin:other|x");
    ASSERT_EQ(x.size(), 2U);
    EXPECT_EQ(x[0], x[1]);
    EXPECT_EQ(r.allowed.at("plugin:svc|a").size(), 1U);
}

TEST(Resolve, ContextsAndLabelPatternsComeFromTheCapability) {
    Capability c;
    c.windows = {"win-*"};
    c.webviews = {"view"};
    // With local off, the one remote address yields the only context, so exactly one entry is
    // expected. Had local stayed on, the entry could not be told apart from a local grant.
    c.local = false;
    c.remote = {"https://app.example/*"};
    c.grants = {{"svc", "allow-a", {}, {}}};
    const Resolved r = resolve_ok(c);
    const auto& entries = r.allowed.at("plugin:svc|a");
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_FALSE(entries[0].context.local);
    ASSERT_TRUE(entries[0].context.url.has_value());
    EXPECT_TRUE(entries[0].context.url->matches("https://app.example/page"));
    ASSERT_EQ(entries[0].windows.size(), 1U);
    EXPECT_TRUE(entries[0].windows[0].matches("win-2"));
    ASSERT_EQ(entries[0].webviews.size(), 1U);
    EXPECT_EQ(entries[0].webviews[0].source(), "view");
}

TEST(Resolve, Failures) {
    struct Row {
        std::string name;
        Capability capability;
        std::string error;
    };
    Capability bad_window = main_window({{"svc", "allow-a", {}, {}}});
    // The first pattern is valid, so each one has to be compiled. The range starts at the 9, which
    // is at index 5 of "win-[9-0]".
    bad_window.windows = {"main", "win-[9-0]"};
    Capability bad_remote = main_window({{"svc", "allow-a", {}, {}}});
    bad_remote.remote = {"https://["};
    // The error names what could not be found, together with its manifest. For the loop it names
    // "svc:loop", the set that is met again after passing through "loop-back".
    const std::vector<Row> rows{
        {"unknown service", main_window({{"nowhere", "default", {}, {}}}),
         "unknown service manifest \"nowhere\""},
        {"unknown permission", main_window({{"svc", "allow-z", {}, {}}}),
         "unknown permission \"svc:allow-z\""},
        {"no default set", main_window({{"bare", "default", {}, {}}}),
         "service manifest \"bare\" has no default permission set"},
        {"member names nothing", main_window({{"svc", "dangling", {}, {}}}),
         "unknown permission \"svc:nothing-here\""},
        {"set contains itself", main_window({{"svc", "loop", {}, {}}}),
         "permission set \"svc:loop\" contains itself"},
        {"window pattern", bad_window,
         "Pattern syntax error near position 5: invalid range in character class"},
        {"remote pattern", bad_remote,
         "Pattern syntax error near position 8: unclosed character class"},
    };
    const Catalogue catalogue = small_catalogue();
    for (const Row& row : rows) {
        const auto resolved = resolve(catalogue, std::span(&row.capability, 1));
        ASSERT_FALSE(resolved.has_value()) << row.name;
        EXPECT_EQ(resolved.error(), row.error) << row.name;
    }
}

// The prefix is "core:" with its colon and counts only at the start. "core" alone therefore stays
// whole, and so does "score:y", although it contains the same five characters further in.
TEST(CommandKey, DropsTheCorePrefixOnly) {
    EXPECT_EQ(command_key("core:window", "title"), "plugin:window|title");
    EXPECT_EQ(command_key("fs", "read_file"), "plugin:fs|read_file");
    EXPECT_EQ(command_key("core", "x"), "plugin:core|x");
    EXPECT_EQ(command_key("score:y", "z"), "plugin:score:y|z");
}

} // namespace
