// The permission catalogue as data: which manifests it holds, what their entries allow and
// deny, how their sets are composed, and in which order everything is kept.
#include "permissions/catalogue.h"
#include "record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using shell::acl::Catalogue;
using shell::acl::PermissionEntry;
using shell::acl::ServiceManifest;
using Strings = std::vector<std::string>;
using Json = nlohmann::json;

// Builds the catalogue once for the whole suite and lets every test read it. The tests share the
// same object, so none may change it; the pointers and references that the helpers return stay
// good until the suite is torn down.
class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Built here and not in a static initialiser, so the work is done only when a test of this
        // suite is about to run.
        catalogue_ = new Catalogue(scribolt::build_permission_catalogue());
    }
    static void TearDownTestSuite() {
        delete catalogue_;
        catalogue_ = nullptr;
    }

    // Takes the full key, such as "core:window", and expects it to exist; a name that may be
    // missing has to be tested with contains first, as EverySetMemberNamesARecord does.
    static const ServiceManifest& manifest(const std::string& service) {
        return catalogue_->at(service);
    }
    // A missing identifier gives null, so a test can report it and stop. Sets are not searched,
    // and the service itself must exist.
    static const PermissionEntry* find_entry(const std::string& service, const std::string& id) {
        const auto& permissions = manifest(service).permissions;
        const auto found = permissions.find(id);
        return found == permissions.end() ? nullptr : &found->second;
    }

    static Catalogue* catalogue_;
};

// A static data member that is not inline needs this one definition outside the class; it stays
// null until SetUpTestSuite runs.
Catalogue* CatalogueTest::catalogue_ = nullptr;

// Lists the keys in the order in which the map iterates. KeyOrderIsByteOrder relies on that, so
// the result must not be sorted here.
template <typename Map> Strings keys_of(const Map& map) {
    Strings keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    return keys;
}

// Every manifest, entry, set and list member, compared with the committed record; a name
// misspelt anywhere, a list out of order or an entry too many is reported by where it is.
TEST_F(CatalogueTest, EveryListAsRecorded) {
    permission_record::expect_matches(permission_record::of(*catalogue_),
                                      permission_record::read("catalogue.json"));
}

// What holds for every record of the catalogue, whichever manifest it is in.
TEST_F(CatalogueTest, RecordInvariants) {
    for (const auto& [service, m] : *catalogue_) {
        SCOPED_TRACE(service);
        // An assertion, since the next lines dereference the set. EverySetMemberNamesARecord
        // dereferences it as well, without a check of its own.
        ASSERT_TRUE(m.default_set.has_value());
        EXPECT_EQ(m.default_set->identifier, "default");
        EXPECT_EQ(m.default_set->note, "");
        // The default set has a field of its own and is not repeated among the named sets, so
        // looking up "default" in sets finds nothing.
        EXPECT_FALSE(m.sets.contains("default"));
        for (const auto& [id, permission] : m.permissions) {
            SCOPED_TRACE(id);
            EXPECT_EQ(permission.identifier, id);
            // Entries have no note at all, while sets have an empty one: an optional that holds ""
            // would fail here.
            EXPECT_FALSE(permission.note.has_value());
            EXPECT_FALSE(permission.scope_denied.has_value());
            EXPECT_FALSE(permission.bytes.has_value());
            EXPECT_FALSE(permission.number.has_value());
            // Set members refer to entries and sets alike by a bare identifier, so a name in both
            // maps would be ambiguous.
            EXPECT_FALSE(m.sets.contains(id)) << "an identifier names both an entry and a set";
        }
        for (const auto& [id, set] : m.sets) {
            EXPECT_EQ(set.identifier, id);
            EXPECT_EQ(set.note, "");
        }
    }
}

// Every entry of a command pair allows or denies exactly the command its identifier spells,
// with "-" read as "_"; the rows that depart from that are listed and checked one by one.
TEST_F(CatalogueTest, CommandPairsSpellTheirCommand) {
    // These manifests hold nothing but allow and deny entries, which the last loop of this test
    // checks. The fs manifest, added below, also holds groups and scopes.
    const std::vector<std::string> pair_only{"core:app",  "core:event",   "core:image",
                                             "core:menu", "core:path",    "core:resources",
                                             "core:tray", "core:webview", "core:window"};
    // Each row excuses one entry only: "allow-ask", which allows message, is passed over while
    // "allow-message" is still checked. The commands of these rows are spelled out in
    // EntriesLookedUpByServiceAndIdentifier, so a new row here needs one there too.
    const std::vector<std::pair<std::string, std::string>> departures{
        {"dialog", "allow-ask"},
        {"dialog", "allow-confirm"},
        {"dialog", "deny-ask"},
        {"dialog", "deny-confirm"},
        {"fs", "allow-read-text-file-lines"},
        {"fs", "allow-write-file"},
    };
    std::vector<std::string> services = pair_only;
    services.insert(services.end(), {"dialog", "fs", "opener"});
    for (const std::string& service : services) {
        for (const auto& [id, permission] : manifest(service).permissions) {
            const bool allow = id.starts_with("allow-");
            if (!allow && !id.starts_with("deny-")) {
                continue;
            }
            // Besides the listed rows, two kinds of entry carry no command: "allow-default-urls"
            // holds only a scope, and the deny-webview-data entries have both command lists empty.
            if (std::find(departures.begin(), departures.end(), std::pair{service, id}) !=
                    departures.end() ||
                id == "allow-default-urls" || id.starts_with("deny-webview-data-")) {
                continue;
            }
            SCOPED_TRACE(service + " " + id);
            // The prefix lengths are 6 for "allow-" and 5 for "deny-": "deny-app-hide" leaves
            // "app-hide", which becomes "app_hide".
            std::string command = id.substr(allow ? 6 : 5);
            std::replace(command.begin(), command.end(), '-', '_');
            // Both lists are compared whole, so an entry that also fills the opposite list or
            // names a second command fails.
            EXPECT_EQ(permission.commands_allowed, allow ? Strings{command} : Strings{});
            EXPECT_EQ(permission.commands_denied, allow ? Strings{} : Strings{command});
            EXPECT_FALSE(permission.scope_allowed.has_value());
        }
    }
    // The loop above skips any identifier without a known prefix, so a stray one in these
    // manifests would go unseen without this second pass.
    for (const std::string& service : pair_only) {
        for (const auto& [id, permission] : manifest(service).permissions) {
            EXPECT_TRUE(id.starts_with("allow-") || id.starts_with("deny-")) << service << id;
        }
    }
}

// Turns patterns into the JSON form of a scope: "$EXE" and "$TEMP" give
// [{"path":"$EXE"},{"path":"$TEMP"}]. Starting from an explicit array keeps an empty list an
// array, as a default Json is null.
Json paths(std::initializer_list<const char*> patterns) {
    Json list = Json::array();
    for (const char* pattern : patterns) {
        list.push_back(Json{{"path", pattern}});
    }
    return list;
}

// Spells out the expected contents of chosen entries. Allow and deny are not always mirror images:
// "allow-write-file" allows write_file, open and write, but "deny-write-file" denies write_file
// alone, so both sides have rows.
TEST_F(CatalogueTest, EntriesLookedUpByServiceAndIdentifier) {
    struct Row {
        std::string service;
        std::string id;
        // Commands are compared as stored and in order: the row for "create-app-specific-dirs"
        // expects "scope-app-index" among them and no scope.
        Strings allowed;
        Strings denied;
        std::optional<Json> scope; // absent when the entry carries no scope
    };
    const std::vector<Row> rows{
        {"core:app", "allow-app-hide", {"app_hide"}, {}, std::nullopt},
        {"core:app", "deny-app-hide", {}, {"app_hide"}, std::nullopt},
        {"core:menu",
         "allow-set-as-windows-menu-for-nsapp",
         {"set_as_windows_menu_for_nsapp"},
         {},
         std::nullopt},
        {"core:tray",
         "allow-set-show-menu-on-left-click",
         {"set_show_menu_on_left_click"},
         {},
         std::nullopt},
        {"core:window",
         "allow-set-ignore-cursor-events",
         {"set_ignore_cursor_events"},
         {},
         std::nullopt},
        {"core:window", "deny-is-always-on-top", {}, {"is_always_on_top"}, std::nullopt},
        {"core:window",
         "allow-set-visible-on-all-workspaces",
         {"set_visible_on_all_workspaces"},
         {},
         std::nullopt},
        {"core:webview", "allow-webview-close", {"webview_close"}, {}, std::nullopt},
        // The same identifier in different manifests names each service's own command.
        {"core:resources", "allow-close", {"close"}, {}, std::nullopt},
        {"core:window", "allow-close", {"close"}, {}, std::nullopt},
        {"dialog", "allow-ask", {"message"}, {}, std::nullopt},
        {"dialog", "allow-confirm", {"message"}, {}, std::nullopt},
        {"dialog", "allow-message", {"message"}, {}, std::nullopt},
        {"dialog", "deny-ask", {}, {"message"}, std::nullopt},
        {"dialog", "deny-confirm", {}, {"message"}, std::nullopt},
        {"opener",
         "allow-default-urls",
         {},
         {},
         Json::array({Json{{"url", "mailto:*"}}, Json{{"url", "tel:*"}}, Json{{"url", "http://*"}},
                      Json{{"url", "https://*"}}})},
        {"opener", "allow-open-path", {"open_path"}, {}, std::nullopt},
        {"fs",
         "allow-read-text-file-lines",
         {"read_text_file_lines", "read_text_file_lines_next"},
         {},
         std::nullopt},
        {"fs", "deny-read-text-file-lines", {}, {"read_text_file_lines"}, std::nullopt},
        {"fs", "allow-write-file", {"write_file", "open", "write"}, {}, std::nullopt},
        {"fs", "deny-write-file", {}, {"write_file"}, std::nullopt},
        {"fs", "allow-read-text-file-lines-next", {"read_text_file_lines_next"}, {}, std::nullopt},
        {"fs", "create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, std::nullopt},
        {"fs", "deny-webview-data-linux", {}, {}, std::nullopt},
        {"fs", "deny-webview-data-windows", {}, {}, std::nullopt},
        {"fs",
         "read-all",
         {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch",
          "unwatch"},
         {},
         std::nullopt},
        {"fs",
         "read-app-specific-dirs-recursive",
         {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "exists", "scope-app-recursive"},
         {},
         std::nullopt},
        {"fs", "read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}, {}, std::nullopt},
        {"fs",
         "read-files",
         {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"},
         {},
         std::nullopt},
        {"fs",
         "read-meta",
         {"read_dir", "stat", "lstat", "fstat", "exists", "size"},
         {},
         std::nullopt},
        {"fs", "scope", {}, {}, std::nullopt},
        {"fs",
         "write-all",
         {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
          "write_file", "write_text_file"},
         {},
         std::nullopt},
        {"fs",
         "write-files",
         {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
          "write_text_file"},
         {},
         std::nullopt},
        {"fs",
         "scope-app",
         {},
         {},
         paths({"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"})},
        {"fs",
         "scope-app-index",
         {},
         {},
         paths({"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"})},
        {"fs",
         "scope-app-recursive",
         {},
         {},
         paths({"$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
                "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"})},
        {"fs", "scope-exe", {}, {}, paths({"$EXE", "$EXE/*"})},
        {"fs", "scope-exe-index", {}, {}, paths({"$EXE"})},
        {"fs", "scope-exe-recursive", {}, {}, paths({"$EXE", "$EXE/**"})},
        {"fs", "scope-temp-index", {}, {}, paths({"$TEMP"})},
        {"fs", "scope-template", {}, {}, paths({"$TEMPLATE", "$TEMPLATE/*"})},
        {"fs", "scope-localdata-recursive", {}, {}, paths({"$LOCALDATA", "$LOCALDATA/**"})},
        {"fs",
         "scope-applocaldata-recursive",
         {},
         {},
         paths({"$APPLOCALDATA", "$APPLOCALDATA/**"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.service + " " + row.id);
        const PermissionEntry* permission = find_entry(row.service, row.id);
        ASSERT_NE(permission, nullptr);
        EXPECT_EQ(permission->commands_allowed, row.allowed);
        EXPECT_EQ(permission->commands_denied, row.denied);
        // Presence is compared first, which makes both dereferences below valid and tells an
        // absent scope from an empty one.
        ASSERT_EQ(permission->scope_allowed.has_value(), row.scope.has_value());
        if (row.scope) {
            // The list is turned into a JSON array, so the order of the patterns counts as well as
            // their content.
            EXPECT_EQ(Json(*permission->scope_allowed), *row.scope);
        }
    }
}

// Each row names a key that must be absent from the chosen map, though it may exist elsewhere:
// "allow-app-write" is a set of fs and so is no permission entry, and "allow-close" belongs to
// core:window and core:resources but not to core:webview.
TEST_F(CatalogueTest, LookupsThatFindNothing) {
    struct Row {
        std::string service;
        std::string id;
        bool among_sets; // false: among the permission entries
    };
    const std::vector<Row> rows{
        {"core:webview", "allow-close", false},
        {"opener", "allow-save", false},
        {"core:app", "allow-nothing", false},
        {"fs", "allow-app-write", false},
        {"dialog", "allow-app-read", true},
        {"fs", "deny-app-read", true},
        {"fs", "deny-home-write", true},
        {"fs", "default", true},
        {"core", "default", true},
        {"core:window", "default", false},
    };
    for (const Row& row : rows) {
        const ServiceManifest& m = manifest(row.service);
        EXPECT_EQ(row.among_sets ? m.sets.count(row.id) : m.permissions.count(row.id), 0U)
            << row.service << " " << row.id;
    }
    EXPECT_TRUE(manifest("fs").sets.contains("allow-app-write"));
    // Manifests are keyed by the full name, so the part after the colon alone finds nothing.
    EXPECT_FALSE(catalogue_->contains("window"));
}

// The record holds every member of every set in its order; what it cannot show is that each
// member names something, in its own manifest or, written "service:identifier", in another.
TEST_F(CatalogueTest, EverySetMemberNamesARecord) {
    for (const auto& [service, m] : *catalogue_) {
        // The default set is added by hand because it is not in the sets map; RecordInvariants
        // checks that it exists. The pointers refer into the catalogue, so no set is copied.
        std::vector<const shell::acl::PermissionSet*> sets{&*m.default_set};
        for (const auto& [id, set] : m.sets) {
            sets.push_back(&set);
        }
        for (const shell::acl::PermissionSet* set : sets) {
            for (const std::string& member : set->members) {
                SCOPED_TRACE(service + " " + set->identifier + " " + member);
                // The last colon separates the parts, as a service name can hold one itself:
                // "core:window:allow-close" splits into "core:window" and "allow-close". Splitting
                // at the first would search the manifest "core" for "window:allow-close".
                const auto colon = member.rfind(':');
                const std::string target_service =
                    colon == std::string::npos ? service : member.substr(0, colon);
                const std::string id =
                    colon == std::string::npos ? member : member.substr(colon + 1);
                ASSERT_TRUE(catalogue_->contains(target_service));
                const ServiceManifest& target = manifest(target_service);
                // The name "default" is looked for in the field of its own; any other may be an
                // entry or a set, so a set can include another set.
                EXPECT_TRUE(id == "default"
                                ? target.default_set.has_value()
                                : target.permissions.contains(id) || target.sets.contains(id));
            }
        }
    }
}

// Pairs (service, map, a, b): b directly follows a in byte order.
TEST_F(CatalogueTest, KeyOrderIsByteOrder) {
    // The hyphen is 0x2D and sorts before every letter, so "scope-app-recursive" comes ahead of
    // "scope-appcache". A key also comes ahead of longer keys that begin with it, as "scope" does
    // before "scope-app". FileSystemScopePermissions depends on this order.
    struct Row {
        std::string service;
        bool sets;
        std::string before;
        std::string after;
    };
    const std::vector<Row> rows{
        {"fs", false, "allow-write-text-file", "create-app-specific-dirs"},
        {"fs", false, "create-app-specific-dirs", "deny-copy-file"},
        {"fs", false, "deny-watch", "deny-webview-data-linux"},
        {"fs", false, "deny-webview-data-linux", "deny-webview-data-windows"},
        {"fs", false, "deny-webview-data-windows", "deny-write"},
        {"fs", false, "read-meta", "scope"},
        {"fs", false, "scope", "scope-app"},
        {"fs", false, "scope-app-recursive", "scope-appcache"},
        {"fs", false, "scope-temp-recursive", "scope-template"},
        {"fs", false, "scope-video-recursive", "write-all"},
        {"fs", true, "allow-app-write-recursive", "allow-appcache-meta"},
        {"fs", true, "allow-temp-write-recursive", "allow-template-meta"},
        {"fs", true, "allow-video-write-recursive", "deny-default"},
        {"core:menu", false, "allow-text", "deny-append"},
        {"core:menu", false, "allow-remove", "allow-remove-at"},
        {"core:window", false, "allow-title", "allow-toggle-maximize"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.service + " " + row.before);
        const Strings keys = row.sets ? keys_of(manifest(row.service).sets)
                                      : keys_of(manifest(row.service).permissions);
        const auto at = std::find(keys.begin(), keys.end(), row.before);
        ASSERT_NE(at, keys.end());
        // There must be a key after the one found, or the line below would dereference the end.
        ASSERT_NE(std::next(at), keys.end());
        EXPECT_EQ(*std::next(at), row.after);
    }
}

// The rule that the scope permissions follow, checked on the program's own entries: the record
// holds their patterns, this shows that each is the bare variable followed by its suffixed form.
TEST_F(CatalogueTest, FileSystemScopePermissions) {
    const auto& permissions = manifest("fs").permissions;
    auto it = permissions.find("scope");
    ASSERT_NE(it, permissions.end());
    // The plain "scope" entry carries no patterns and would fail the checks below, so the walk
    // starts one after it. The assertion above matters here, as stepping past the end is
    // undefined.
    ++it;
    // In byte order the keys that begin with "scope-" form one unbroken run after "scope", so the
    // first key without the prefix, "write-all", ends the walk and no scope entry is missed.
    for (; it != permissions.end() && it->first.starts_with("scope-"); ++it) {
        SCOPED_TRACE(it->first);
        const PermissionEntry& p = it->second;
        EXPECT_TRUE(p.commands_allowed.empty());
        EXPECT_TRUE(p.commands_denied.empty());
        ASSERT_TRUE(p.scope_allowed.has_value());
        ASSERT_FALSE(p.scope_allowed->empty());
        // The end of the identifier decides the expected patterns: "-index" has bare variables
        // only, "-recursive" follows each with a slash and two stars, and other names follow each
        // with a slash and one star.
        const bool index = it->first.ends_with("-index");
        const bool recursive = it->first.ends_with("-recursive");
        for (std::size_t i = 0; i < p.scope_allowed->size(); ++i) {
            const Json& scope = (*p.scope_allowed)[i];
            ASSERT_TRUE(scope.is_object());
            // Exactly one key is allowed, and at("path") below then shows that it is the path.
            ASSERT_EQ(scope.size(), 1U);
            const std::string pattern = scope.at("path").get<std::string>();
            EXPECT_TRUE(pattern.starts_with("$")) << pattern;
            EXPECT_EQ(pattern.find('\\'), std::string::npos);
            // Bare variable first, then its suffixed form, variable by variable.
            const bool suffixed = !index && i % 2 == 1;
            // In "scope-app" the pattern at 1 must be the one at 0, "$APPCONFIG", with a slash and
            // one star added. An odd index is at least 1, so i - 1 stays in range.
            if (suffixed) {
                const std::string bare = (*p.scope_allowed)[i - 1].at("path").get<std::string>();
                EXPECT_EQ(pattern, bare + (recursive ? "/**" : "/*"));
            } else {
                // A bare variable has no slash in it, which also catches a suffixed pattern in an
                // index entry or at an even position.
                EXPECT_EQ(pattern.find('/'), std::string::npos) << pattern;
            }
        }
    }
}

// The table fixes chosen sets member by member, and the loop after it applies the naming rules to
// all the fs sets, so a new set is checked even without a row.
TEST_F(CatalogueTest, FileSystemSetsJoinAccessAndScope) {
    struct Row {
        std::string set;
        Strings members;
    };
    const std::vector<Row> rows{
        {"allow-app-meta", {"read-meta", "scope-app-index"}},
        {"allow-app-meta-recursive", {"read-meta", "scope-app-recursive"}},
        {"allow-app-read", {"read-all", "scope-app"}},
        {"allow-app-read-recursive", {"read-all", "scope-app-recursive"}},
        {"allow-app-write", {"write-all", "scope-app"}},
        {"allow-app-write-recursive", {"write-all", "scope-app-recursive"}},
        {"allow-exe-meta", {"read-meta", "scope-exe-index"}},
        {"allow-exe-read", {"read-all", "scope-exe"}},
        {"allow-home-write-recursive", {"write-all", "scope-home-recursive"}},
        {"allow-temp-meta", {"read-meta", "scope-temp-index"}},
        {"allow-template-read-recursive", {"read-all", "scope-template-recursive"}},
        {"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}},
    };
    const ServiceManifest& fs = manifest("fs");
    for (const Row& row : rows) {
        ASSERT_TRUE(fs.sets.contains(row.set)) << row.set;
        EXPECT_EQ(fs.sets.at(row.set).members, row.members) << row.set;
    }
    // Every set pairs an access group with a scope permission that carries a scope.
    for (const auto& [id, set] : fs.sets) {
        SCOPED_TRACE(id);
        // Checked ahead of the "deny-default" exception, as that set has two members as well; the
        // indexing below needs both.
        ASSERT_EQ(set.members.size(), 2U);
        if (id == "deny-default") {
            continue;
        }
        EXPECT_TRUE(id.starts_with("allow-"));
        // The order of the members is part of the rule: the access group comes first and the scope
        // second, so a swapped pair fails.
        const std::string& access = set.members[0];
        EXPECT_TRUE(access == "read-meta" || access == "read-all" || access == "write-all");
        const auto scope = fs.permissions.find(set.members[1]);
        ASSERT_NE(scope, fs.permissions.end());
        EXPECT_TRUE(scope->second.scope_allowed.has_value());
        // Both sides must agree: "allow-app-meta" with "scope-app-index" is true on both, and
        // "allow-app-meta-recursive" with "scope-app-recursive" is false on both.
        EXPECT_EQ(id.ends_with("-meta"), set.members[1].ends_with("-index"));
    }
}

} // namespace
