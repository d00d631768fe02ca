// The application's capability resolved over the catalogue: the allowed command list, the
// scopes and the flags that the access check works from.
#include "permissions/catalogue.h"
#include "permissions/permissions.h"
#include "record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using shell::acl::ResolvedCommand;
using shell::acl::Store;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// One store is built for the whole suite and only read afterwards, through resolved() or store_.
// SetUpTestSuite must have succeeded before a test body follows the pointer.
class ResolvedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The factory gives either a store or an error, so a failure prints the error's own text.
        // The assertion also returns before the dereference below, which leaves store_ null.
        auto store = scribolt::make_access_control_store();
        ASSERT_TRUE(store.has_value()) << store.error();
        store_ = new Store(std::move(*store));
    }
    static void TearDownTestSuite() {
        delete store_;
        store_ = nullptr;
    }
    static const shell::acl::Resolved& resolved() { return store_->resolved; }

    // Cuts the prefix off each allowed key that starts with it: with "plugin:fs|" the key
    // "plugin:fs|read" gives "read". No match gives an empty list.
    static Strings commands_under(const std::string& prefix) {
        Strings names;
        for (const auto& [key, entries] : resolved().allowed) {
            if (key.starts_with(prefix)) {
                names.push_back(key.substr(prefix.size()));
            }
        }
        return names;
    }

    static Store* store_;
};

Store* ResolvedTest::store_ = nullptr;

// Every command key with its entries, the denied list, both scope tables and the flag, compared
// with the committed record; a key too many, too few or misspelt is reported by its name.
TEST_F(ResolvedTest, EveryKeyAsRecorded) {
    permission_record::expect_matches(permission_record::of(resolved()),
                                      permission_record::read("resolved.json"));
}

TEST_F(ResolvedTest, EntriesAreLocalToTheMainWindow) {
    for (const auto& [key, entries] : resolved().allowed) {
        SCOPED_TRACE(key);
        // Keys under "plugin:webview|" carry two equal entries, other keys one. The size is
        // asserted, not merely expected, because entries[0] and entries[1] are read below.
        const bool doubled = key.starts_with("plugin:webview|");
        ASSERT_EQ(entries.size(), doubled ? 2U : 1U);
        for (const ResolvedCommand& entry : entries) {
            EXPECT_TRUE(entry.context.local);
            EXPECT_FALSE(entry.context.url.has_value());
            ASSERT_EQ(entry.windows.size(), 1U);
            EXPECT_EQ(entry.windows[0].source(), "main");
            EXPECT_TRUE(entry.windows[0].matches("main"));
            EXPECT_FALSE(entry.windows[0].matches("mainx"));
            EXPECT_TRUE(entry.webviews.empty());
            // The scope id is the key into command_scope, where ScopesDeniedListAndFlag expects
            // record 1 to hold the single pattern "**".
            if (key == "plugin:fs|read") {
                EXPECT_EQ(entry.scope_id, 1U);
            } else {
                EXPECT_FALSE(entry.scope_id.has_value());
            }
        }
        if (doubled) {
            EXPECT_EQ(entries[0], entries[1]);
        }
    }
}

// Each pair must stand side by side in the map's order, so a key granted by mistake between them
// shows up here. A key sorts before longer keys that begin with it, which puts "read" ahead of
// "read_dir"; a key such as "read-x" would fall between the two, as "-" sorts before "_".
TEST_F(ResolvedTest, NeighbouringKeys) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"plugin:fs|read", "plugin:fs|read_dir"},
        {"plugin:menu|remove", "plugin:menu|remove_at"},
        {"plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next"},
        {"plugin:fs|read_text_file_lines_next", "plugin:fs|scope-app-index"},
    };
    const auto& allowed = resolved().allowed;
    for (const auto& [before, after] : rows) {
        const auto at = allowed.find(before);
        ASSERT_NE(at, allowed.end()) << before;
        ASSERT_NE(std::next(at), allowed.end()) << before;
        EXPECT_EQ(std::next(at)->first, after);
    }
}

TEST_F(ResolvedTest, KeysNotGranted) {
    for (const char* key :
         {"plugin:fs|write_file", "plugin:fs|open", "plugin:fs|size", "plugin:opener|open_path",
          "plugin:window|set_title", "plugin:window|show", "plugin:window|close",
          "plugin:window|toggle_maximize", "plugin:webview|webview_close", "plugin:app|app_hide",
          "plugin:dialog|ask", "plugin:core|default", "plugin:core:window|title", "extract_text",
          "plugin:__MIREL_CHANNEL__|fetch"}) {
        EXPECT_FALSE(resolved().allowed.contains(key)) << key;
    }
}

TEST_F(ResolvedTest, ScopesDeniedListAndFlag) {
    EXPECT_TRUE(resolved().denied.empty());
    EXPECT_FALSE(resolved().app_command_check);

    const std::map<std::uint64_t, shell::acl::ScopeRecord> command_scope{{1, {{Json("**")}, {}}}};
    EXPECT_EQ(resolved().command_scope, command_scope);

    // "fs" must be present although both its lists are empty, since maps are equal only when their
    // keys are. Json{{"url", "tel:*"}} is an object with one key, because the inner list is a pair
    // that starts with a string.
    const std::map<std::string, shell::acl::ScopeRecord> global_scope{
        {"fs", {}},
        {"opener",
         {{Json{{"url", "mailto:*"}}, Json{{"url", "tel:*"}}, Json{{"url", "http://*"}},
           Json{{"url", "https://*"}}},
          {}}},
    };
    EXPECT_EQ(resolved().global_scope, global_scope);
}

// For each core service, the allowed command list holds exactly the commands that the entries
// named by its default set allow.
TEST_F(ResolvedTest, CoreServicesYieldTheirDefaultSets) {
    const auto& catalogue = store_->catalogue;
    for (const char* service : {"core:app", "core:event", "core:image", "core:menu", "core:path",
                                "core:resources", "core:tray", "core:webview", "core:window"}) {
        SCOPED_TRACE(service);
        const auto& manifest = catalogue.at(service);
        std::set<std::string> expected;
        // Members are looked up as permission ids, and at() throws for an unknown one, so a
        // default set that named another set would fail here.
        for (const std::string& member : manifest.default_set->members) {
            const auto& permission = manifest.permissions.at(member);
            // The expected commands are a plain union of the allowed lists, which is right only
            // while no member denies a command. Two members that allow the same command count
            // once.
            EXPECT_TRUE(permission.commands_denied.empty());
            expected.insert(permission.commands_allowed.begin(), permission.commands_allowed.end());
        }
        const std::string prefix = shell::acl::command_key(service, "");
        const Strings granted = commands_under(prefix);
        EXPECT_EQ(std::set<std::string>(granted.begin(), granted.end()), expected);
    }
}

TEST(AccessControlStore, BuildsWithoutAFatalStop) {
    shell::acl::Store store;
    // This builder returns the store itself, not a store or an error. A throw ends the test here,
    // before the comparisons could read the empty store declared above.
    ASSERT_NO_THROW(store = scribolt::build_access_control_store());
    EXPECT_EQ(store.catalogue, scribolt::build_permission_catalogue());
    permission_record::expect_matches(permission_record::of(store.resolved),
                                      permission_record::read("resolved.json"));
}

} // namespace
