// The access check, over the application's own store and over small stores made to show one
// rule each.
#include "permissions/permissions.h"
#include "shell/acl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace shell::acl;
using Json = nlohmann::json;

// Built on the first call and then shared by the tests, which is why it is handed out as const. A
// test that needs other rules fills a Store of its own, as HandMadeStores does.
const Store& application_store() {
    static const Store store = scribolt::build_access_control_store();
    return store;
}

// What a passing check must report. The entries field counts the entries that fit the call, not
// those listed under the key: plugin:x|two lists three and passes with 1. For the program's own
// commands the service is empty.
struct Expected {
    CommandKind kind;
    std::string service;
    std::string command;
    std::size_t entries;
};

// One row of a table. Rows are filled by position, so a new or moved field shifts the values in
// every table below.
struct Call {
    std::string name;
    std::string command;
    std::string window = "main";
    bool local = true;
    std::string url;
    // An empty pair of braces in this place makes an empty optional, not an Expected with empty
    // fields, and so marks a refusal.
    std::optional<Expected> pass; // nothing: refused as not allowed
};

// Runs each row through check and compares the outcome. The ASSERT lines return from this helper
// only: after a fatal failure the remaining rows of the table are skipped, but the calling test
// goes on to its next statement.
void expect_calls(const Store& store, const std::vector<Call>& calls) {
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        // The row's label serves as both window and web-view label, so a call can fit an entry
        // through either of its pattern lists.
        const CallSite site{call.command, call.window, call.window, Origin{call.local, call.url}};
        const auto result = check(store, site);
        if (!call.pass) {
            ASSERT_FALSE(result.has_value());
            // A refusal quotes the command exactly as it was sent, prefix included: "Command
            // plugin:fs|write_file not allowed by ACL".
            EXPECT_EQ(result.error(), "Command " + call.command + " not allowed by ACL");
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->kind, call.pass->kind);
        EXPECT_EQ(result->service, call.pass->service);
        EXPECT_EQ(result->command, call.pass->command);
        EXPECT_EQ(result->entries.size(), call.pass->entries);
    }
}

constexpr auto service = CommandKind::service;
constexpr auto application = CommandKind::application;

// Shows three kinds of treatment. Service commands need an entry that fits both label and origin.
// The program's own commands pass from either local window with 0 entries, yet are refused to a
// remote page. The channel fetch passes with 0 entries from a remote page and from an unlisted
// window alike.
TEST(Check, ApplicationStore) {
    const std::string page = "https://elsewhere.example/page.html";
    expect_calls(
        application_store(),
        {
            {"the page's file dialog", "plugin:dialog|open", "main", true, "",
             Expected{service, "dialog", "open", 1}},
            {"the page's file read", "plugin:fs|read_file", "main", true, "",
             Expected{service, "fs", "read_file", 1}},
            {"the program's own command", "extract_text", "main", true, "",
             Expected{application, "", "extract_text", 0}},
            {"a service command not granted", "plugin:fs|write_file", "main", true, "", {}},
            {"own command from another window", "extract_text", "second", true, "",
             Expected{application, "", "extract_text", 0}},
            {"service command from another window", "plugin:dialog|open", "second", true, "", {}},
            {"a window label that only starts alike", "plugin:dialog|open", "main2", true, "", {}},
            {"no window label", "plugin:dialog|open", "", true, "", {}},
            {"remote service command", "plugin:dialog|open", "main", false, page, {}},
            {"remote file read", "plugin:fs|read_file", "main", false, page, {}},
            {"remote own command", "extract_text", "main", false, page, {}},
            {"remote channel fetch", std::string(channel_fetch_command), "main", false, page,
             Expected{service, "__MIREL_CHANNEL__", "fetch", 0}},
            {"local channel fetch from any window", std::string(channel_fetch_command), "x", true,
             "", Expected{service, "__MIREL_CHANNEL__", "fetch", 0}},
            {"a granted text that names no command", "plugin:fs|scope-app-index", "main", true, "",
             Expected{service, "fs", "scope-app-index", 1}},
            {"doubled web-view entries", "plugin:webview|webview_size", "main", true, "",
             Expected{service, "webview", "webview_size", 2}},
            {"the scoped read", "plugin:fs|read", "main", true, "",
             Expected{service, "fs", "read", 1}},
            {"the core prefix is not part of the key",
             "plugin:core:window|title",
             "main",
             true,
             "",
             {}},
            {"a key with a further bar", "plugin:fs|read_file|x", "main", true, "", {}},
            {"no bar at all", "plugin:fs", "main", true, "", {}},
        });
}

// A pass says only that a call is permitted, not that the command exists: the misspelt extract_txt
// passes too. The text for a missing command then uses the name without its service prefix, unlike
// the refusal text. The empty braces give a default Origin, which counts as local here.
TEST(Check, NotFoundTextNamesWhatTheReceiverSees) {
    const auto scope_app =
        check(application_store(), {"plugin:fs|scope-app-index", "main", "main", {}});
    ASSERT_TRUE(scope_app.has_value());
    EXPECT_EQ(not_found_text(*scope_app), "Command scope-app-index not found");

    const auto own = check(application_store(), {"extract_txt", "main", "main", {}});
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(not_found_text(*own), "Command extract_txt not found");
}

// Follows the entries of a passed check to the scopes they carry, then looks up the scopes that
// belong to a whole service.
TEST(Check, ScopesOfTheFittingEntries) {
    const Store& store = application_store();
    const auto read = check(store, {"plugin:fs|read", "main", "main", {}});
    ASSERT_TRUE(read.has_value());
    const auto scopes = command_scopes(store, read->entries);
    // Fatal on a mismatch, because the next line reads the first element.
    ASSERT_EQ(scopes.size(), 1U);
    EXPECT_EQ(*scopes[0], (ScopeRecord{{Json("**")}, {}}));

    const auto read_file = check(store, {"plugin:fs|read_file", "main", "main", {}});
    ASSERT_TRUE(read_file.has_value());
    // This command passes with one entry as well, but that entry brings no scope. The list is then
    // empty; it does not hold an empty record.
    EXPECT_TRUE(command_scopes(store, read_file->entries).empty());

    // An empty scope and a missing one differ: "fs" has a record with nothing in it, while
    // "dialog" gives a null pointer. The lookup takes the bare service name, so "opener" is found
    // and "core:opener" is not.
    ASSERT_NE(global_scope(store, "fs"), nullptr);
    EXPECT_EQ(*global_scope(store, "fs"), ScopeRecord{});
    ASSERT_NE(global_scope(store, "opener"), nullptr);
    EXPECT_EQ(global_scope(store, "opener")->allow.size(), 4U);
    EXPECT_EQ(global_scope(store, "dialog"), nullptr);
    EXPECT_EQ(global_scope(store, "core:opener"), nullptr);
}

// Makes an entry from label patterns and leaves its context at the default, which fits local
// calls. The compiled patterns are dereferenced without a check, so pass only texts that compile.
ResolvedCommand local_entry(std::vector<std::string> windows,
                            std::vector<std::string> webviews = {},
                            std::optional<std::uint64_t> scope = std::nullopt) {
    ResolvedCommand e;
    for (const auto& w : windows) {
        e.windows.push_back(*Pattern::compile(w));
    }
    for (const auto& v : webviews) {
        e.webviews.push_back(*Pattern::compile(v));
    }
    e.scope_id = scope;
    return e;
}

TEST(Check, HandMadeStores) {
    Store store;
    auto& allowed = store.resolved.allowed;
    allowed["plugin:x|denied"] = {local_entry({"main"})};
    // The same key and label pattern stand in both maps, so nothing but precedence can decide the
    // call.
    store.resolved.denied["plugin:x|denied"] = {local_entry({"main"})};
    // The window pattern cannot fit "view-1", so this row passes through the web-view pattern
    // alone.
    allowed["plugin:x|by_view"] = {local_entry({"nomatch"}, {"view-*"})};
    // The whole text is the key; the cut at the second bar affects only the command reported, here
    // "cut". An entry for the shorter text would not serve the longer one, as the refusal of
    // plugin:fs|read_file|x above shows.
    allowed["plugin:x|cut|extra"] = {local_entry({"main"})};
    ResolvedCommand remote = local_entry({"main"});
    // Replaces the default context, so the entry no longer fits local calls, even from "main". The
    // label must still fit, and the page address must match the pattern.
    remote.context = ExecutionContext{false, *Pattern::compile("https://app.example/*")};
    allowed["plugin:x|remote"] = {remote};
    // For a local call from "main" the first entry fails on its label and the third on its origin,
    // which leaves 1 of 3.
    allowed["plugin:x|two"] = {local_entry({"other"}), local_entry({"main"}), remote};
    allowed["own_checked"] = {local_entry({"main"})};

    expect_calls(store, {
                            {"denied wins over allowed", "plugin:x|denied", "main", true, "", {}},
                            {"the web-view label fits", "plugin:x|by_view", "view-1", true, "",
                             Expected{service, "x", "by_view", 1}},
                            {"cut at the further bar", "plugin:x|cut|extra", "main", true, "",
                             Expected{service, "x", "cut", 1}},
                            {"remote page the pattern covers", "plugin:x|remote", "main", false,
                             "https://app.example/index.html", Expected{service, "x", "remote", 1}},
                            {"remote page it does not cover",
                             "plugin:x|remote",
                             "main",
                             false,
                             "https://evil.example/",
                             {}},
                            {"a remote-only entry does not fit a local call",
                             "plugin:x|remote",
                             "main",
                             true,
                             "",
                             {}},
                            {"only the fitting entries travel", "plugin:x|two", "main", true, "",
                             Expected{service, "x", "two", 1}},
                            {"own command with an entry, from a remote page",
                             "own_checked",
                             "main",
                             false,
                             "https://evil.example/",
                             {}},
                        });

    // Set only after the first table has run, as it changes the rule for the program's own
    // commands: they now need a fitting entry. Thus own_checked passes and reports 1 entry, while
    // extract_text, which passes without any in the application's store, is refused.
    store.resolved.app_command_check = true;
    expect_calls(store,
                 {
                     {"checked own command with its entry", "own_checked", "main", true, "",
                      Expected{application, "", "own_checked", 1}},
                     {"checked own command without one", "extract_text", "main", true, "", {}},
                 });
}

} // namespace
