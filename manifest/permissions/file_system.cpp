// The manifest of the file-system service: command pairs, the read and write groups, scope
// permissions for every base directory, and the sets that join an access group to a scope.
#include "catalogue.h"
#include "rules.h"

#include <array>

namespace scribolt::catalogue {

namespace {

using namespace std::string_view_literals;
using shell::acl::PermissionSet;
using shell::acl::ScopeEntry;
using shell::acl::ServiceManifest;

constexpr std::array fs_commands{
    "copy_file"sv,
    "create"sv,
    "exists"sv,
    "fstat"sv,
    "ftruncate"sv,
    "lstat"sv,
    "mkdir"sv,
    "open"sv,
    "read"sv,
    "read_dir"sv,
    "read_file"sv,
    "read_text_file"sv,
    "read_text_file_lines"sv,
    "read_text_file_lines_next"sv,
    "remove"sv,
    "rename"sv,
    "seek"sv,
    "size"sv,
    "start_accessing_security_scoped_resource"sv,
    "stat"sv,
    "stop_accessing_security_scoped_resource"sv,
    "truncate"sv,
    "unwatch"sv,
    "watch"sv,
    "write"sv,
    "write_file"sv,
    "write_text_file"sv,
};

constexpr std::array fs_default{"create-app-specific-dirs"sv, "read-app-specific-dirs-recursive"sv,
                                "deny-default"sv};

// Groups of commands granted together. "create-app-specific-dirs" and
// "read-app-specific-dirs-recursive" also list the identifiers of two scope permissions among
// their commands; those are texts like any other command here and bring no scope with them.
constexpr std::array create_app_specific_dirs{"mkdir"sv, "scope-app-index"sv};
constexpr std::array read_all{
    "read_dir"sv,
    "read_file"sv,
    "read"sv,
    "open"sv,
    "read_text_file"sv,
    "read_text_file_lines"sv,
    "read_text_file_lines_next"sv,
    "seek"sv,
    "stat"sv,
    "lstat"sv,
    "fstat"sv,
    "exists"sv,
    "watch"sv,
    "unwatch"sv,
};
constexpr std::array read_app_specific_dirs_recursive{
    "read_dir"sv,
    "read_file"sv,
    "read_text_file"sv,
    "read_text_file_lines"sv,
    "read_text_file_lines_next"sv,
    "exists"sv,
    "scope-app-recursive"sv,
};
constexpr std::array read_dirs{"read_dir"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv};
constexpr std::array read_files{
    "read_file"sv,
    "read"sv,
    "open"sv,
    "read_text_file"sv,
    "read_text_file_lines"sv,
    "read_text_file_lines_next"sv,
    "seek"sv,
    "stat"sv,
    "lstat"sv,
    "fstat"sv,
    "exists"sv,
};
constexpr std::array read_meta{"read_dir"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv, "size"sv};
constexpr std::array write_all{
    "mkdir"sv,    "create"sv,    "copy_file"sv, "remove"sv,     "rename"sv,
    "truncate"sv, "ftruncate"sv, "write"sv,     "write_file"sv, "write_text_file"sv,
};
// "write-all" without "mkdir".
constexpr std::array write_files{
    "create"sv,    "copy_file"sv, "remove"sv,     "rename"sv,          "truncate"sv,
    "ftruncate"sv, "write"sv,     "write_file"sv, "write_text_file"sv,
};

// The base directories a scope permission can name, by directory word. Every word but "app"
// stands for the one variable "$" + the word in upper case; "app" stands for the five
// application directories, in this order.
constexpr std::array directory_words{
    "app"sv,      "appcache"sv,  "appconfig"sv, "appdata"sv,  "applocaldata"sv,
    "applog"sv,   "audio"sv,     "cache"sv,     "config"sv,   "data"sv,
    "desktop"sv,  "document"sv,  "download"sv,  "exe"sv,      "font"sv,
    "home"sv,     "localdata"sv, "log"sv,       "picture"sv,  "public"sv,
    "resource"sv, "runtime"sv,   "temp"sv,      "template"sv, "video"sv,
};
constexpr std::array app_variables{"$APPCONFIG"sv, "$APPDATA"sv, "$APPLOCALDATA"sv, "$APPCACHE"sv,
                                   "$APPLOG"sv};

std::vector<std::string> variables_of(std::string_view word) {
    if (word == "app") {
        return {app_variables.begin(), app_variables.end()};
    }
    std::string variable = "$";
    for (const char c : word) {
        variable += static_cast<char>(c - 'a' + 'A');
    }
    return {variable};
}

// The three scope permissions of a directory word: "scope-W" covers each directory and what
// lies directly in it, "scope-W-index" the directories alone, "scope-W-recursive" each
// directory and everything beneath it.
struct ScopeKind {
    std::string_view identifier_suffix;
    std::string_view pattern_suffix; // empty: the directory alone
};
constexpr std::array scope_kinds{
    ScopeKind{"", "/*"},
    ScopeKind{"-index", ""},
    ScopeKind{"-recursive", "/**"},
};

ScopeEntry path_entry(const std::string& pattern) {
    ScopeEntry scope = ScopeEntry::object();
    scope["path"] = pattern;
    return scope;
}

void add_scope_permissions(ServiceManifest& manifest, std::string_view word) {
    const std::vector<std::string> variables = variables_of(word);
    for (const ScopeKind& kind : scope_kinds) {
        auto permission =
            entry("scope-" + std::string(word) + std::string(kind.identifier_suffix), {}, {});
        auto& scope = permission.scope_allowed.emplace();
        for (const std::string& variable : variables) {
            scope.push_back(path_entry(variable));
            if (!kind.pattern_suffix.empty()) {
                scope.push_back(path_entry(variable + std::string(kind.pattern_suffix)));
            }
        }
        put(manifest, std::move(permission));
    }
}

// The six sets of a directory word, each an access group followed by a scope permission of the
// word. The plain meta set takes the index scope; the plain read and write sets the plain one.
struct SetKind {
    std::string_view kind;
    std::string_view access;
    std::string_view scope_suffix;
};
constexpr std::array set_kinds{
    SetKind{"meta", "read-meta", "-index"}, SetKind{"meta-recursive", "read-meta", "-recursive"},
    SetKind{"read", "read-all", ""},        SetKind{"read-recursive", "read-all", "-recursive"},
    SetKind{"write", "write-all", ""},      SetKind{"write-recursive", "write-all", "-recursive"},
};

void add_directory_sets(ServiceManifest& manifest, std::string_view word) {
    const std::string w(word);
    for (const SetKind& kind : set_kinds) {
        put(manifest, PermissionSet{"allow-" + w + "-" + std::string(kind.kind),
                                    "",
                                    {std::string(kind.access),
                                     "scope-" + w + std::string(kind.scope_suffix)}});
    }
}

} // namespace

void add_file_system(shell::acl::Catalogue& catalogue) {
    ServiceManifest fs;
    fs.default_set = default_set(fs_default);

    add_command_pairs(fs, fs_commands);
    // Two allow entries of the pairs grant more than their own command; their deny twins still
    // deny only their own.
    put(fs, entry("allow-read-text-file-lines",
                  {"read_text_file_lines", "read_text_file_lines_next"}, {}));
    put(fs, entry("allow-write-file", {"write_file", "open", "write"}, {}));

    put(fs, entry("create-app-specific-dirs", create_app_specific_dirs, {}));
    // Two empty entries, kept so that "deny-default" has members to name.
    put(fs, entry("deny-webview-data-linux", {}, {}));
    put(fs, entry("deny-webview-data-windows", {}, {}));
    put(fs, entry("read-all", read_all, {}));
    put(fs, entry("read-app-specific-dirs-recursive", read_app_specific_dirs_recursive, {}));
    put(fs, entry("read-dirs", read_dirs, {}));
    put(fs, entry("read-files", read_files, {}));
    put(fs, entry("read-meta", read_meta, {}));

    put(fs, entry("scope", {}, {}));
    for (const std::string_view word : directory_words) {
        add_scope_permissions(fs, word);
    }
    put(fs, entry("write-all", write_all, {}));
    put(fs, entry("write-files", write_files, {}));

    for (const std::string_view word : directory_words) {
        add_directory_sets(fs, word);
    }
    put(fs, PermissionSet{
                "deny-default", "", {"deny-webview-data-linux", "deny-webview-data-windows"}});

    catalogue.insert_or_assign("fs", std::move(fs));
}

} // namespace scribolt::catalogue
