// The shell's access-control store and its check of each page call.
//
// Placeholder until the permission catalogue lands: the store is empty, so every service
// command is refused as not allowed and only the program's own commands pass, from local
// pages only. The types and the signature of check() are what the rest of the shell uses.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::acl {

// A wildcard pattern matched against a window or web-view label.
struct LabelPattern {
    std::string source;
    bool matches(std::string_view label) const { return label == source; }
};

struct ExecutionContext {
    bool local = true;
    std::string url_pattern; // remote contexts only
};

struct ResolvedCommand {
    ExecutionContext context;
    std::vector<LabelPattern> windows;
    std::vector<LabelPattern> webviews;
    std::optional<std::uint64_t> scope_id;
};

struct ScopeRecord {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct Resolved {
    std::map<std::string, std::vector<ResolvedCommand>> allowed;
    std::map<std::string, std::vector<ResolvedCommand>> denied;
    std::map<std::uint64_t, ScopeRecord> command_scope;
    std::map<std::string, ScopeRecord> global_scope;
    bool app_command_check = false;
};

struct Store {
    Resolved resolved;
};

struct Origin {
    bool local = true;
    std::string url; // the calling page's address
};

struct CallSite {
    std::string_view command;
    std::string_view window_label;
    std::string_view webview_label;
    Origin origin;
};

enum class CommandKind { application, service };

// A call that passed: where it goes and the entries that fitted it.
struct Admission {
    CommandKind kind = CommandKind::application;
    std::string service; // for service commands, e.g. "fs"
    std::string command; // the command name the service or the router sees
    std::vector<ResolvedCommand> entries;
};

// Passes or refuses one call; a refusal carries the text the page's call is rejected with.
std::expected<Admission, std::string> check(const Store& store, const CallSite& call);

} // namespace shell::acl
