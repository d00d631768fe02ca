// The shell's access-control store and its check of each page call.
//
// The store holds two things: the permission catalogue (what every service could grant) and the
// resolved permissions (what the application's capability does grant). The catalogue is kept
// for completeness of the store; the check reads only the resolved permissions.
#pragma once

#include "acl_pattern.h"

#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::acl {

// ---------------------------------------------------------------------------------------------
// The permission catalogue.

// One value of a scope: what a service may touch, in the service's own terms (a path pattern,
// an object with a "url" member, ...). Object members are kept in byte order of their keys.
using ScopeEntry = nlohmann::json;

struct PermissionEntry {
    std::string identifier;
    std::optional<std::string> note;
    std::vector<std::string> commands_allowed; // kept in the order given
    std::vector<std::string> commands_denied;
    // Absent and empty are different states for the three lists below.
    std::optional<std::vector<ScopeEntry>> scope_allowed;
    std::optional<std::vector<ScopeEntry>> scope_denied;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<std::uint64_t> number; // never zero when present

    bool operator==(const PermissionEntry&) const = default;
};

struct PermissionSet {
    std::string identifier;
    std::string note;
    // Identifiers of entries or sets of the same manifest, or "service:identifier" for one of
    // another manifest; the order is part of the data.
    std::vector<std::string> members;

    bool operator==(const PermissionSet&) const = default;
};

struct ServiceManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, PermissionEntry> permissions;
    std::map<std::string, PermissionSet> sets;
    std::optional<nlohmann::json> attachment;

    bool operator==(const ServiceManifest&) const = default;
};

// Service manifests by service key ("core:window", "fs", ...).
using Catalogue = std::map<std::string, ServiceManifest>;

// ---------------------------------------------------------------------------------------------
// What an application grants: one capability, resolved over the catalogue.

struct Grant {
    std::string service;    // the manifest's key, e.g. "fs"
    std::string identifier; // a permission, a permission set, or "default"
    // Scope entries the grant adds to whatever the permission itself carries.
    std::vector<ScopeEntry> scope_allowed;
    std::vector<ScopeEntry> scope_denied;
};

struct Capability {
    std::vector<std::string> windows;  // label patterns
    std::vector<std::string> webviews; // label patterns
    bool local = true;                 // granted to the application's own pages
    std::vector<std::string> remote;   // URL patterns of remote pages it is granted to
    std::vector<Grant> grants;
};

// ---------------------------------------------------------------------------------------------
// The resolved permissions.

struct ExecutionContext {
    bool local = true;
    std::optional<Pattern> url; // remote contexts only: the page addresses it covers

    bool operator==(const ExecutionContext&) const = default;
};

struct ResolvedCommand {
    ExecutionContext context;
    std::vector<Pattern> windows;
    std::vector<Pattern> webviews;
    std::optional<std::uint64_t> scope_id;

    bool operator==(const ResolvedCommand&) const = default;
};

struct ScopeRecord {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;

    bool operator==(const ScopeRecord&) const = default;
};

using CommandTable = std::map<std::string, std::vector<ResolvedCommand>>;

struct Resolved {
    CommandTable allowed;
    CommandTable denied;
    std::map<std::uint64_t, ScopeRecord> command_scope;
    std::map<std::string, ScopeRecord> global_scope;
    bool app_command_check = false;
};

// The command key of a service's command: "plugin:", the service key without a leading
// "core:", "|" and the command name ("core:window" and "title" give "plugin:window|title").
std::string command_key(std::string_view service, std::string_view command);

// Resolves the capabilities over the catalogue: sets are expanded in member order, every
// permission that names commands adds one entry per command (with a new command scope when it
// or its grant carries scope entries, numbered from 1 in resolution order), and every
// permission without commands adds its scope entries to its service's global scope record.
// Fails on a grant or member that names nothing in the catalogue, a set that contains itself,
// and a label or URL pattern that does not compile.
base::Result<Resolved, std::string> resolve(const Catalogue& catalogue,
                                            std::span<const Capability> capabilities);

// ---------------------------------------------------------------------------------------------
// The store and the check.

struct Store {
    Catalogue catalogue;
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

// The shell's own command for fetching channel data; it passes without a grant.
inline constexpr std::string_view channel_fetch_command = "plugin:__MIREL_CHANNEL__|fetch";

// Passes or refuses one call; a refusal carries the text the page's call is rejected with,
// "Command <name> not allowed by ACL".
base::Result<Admission, std::string> check(const Store& store, const CallSite& call);

// The text a call is refused with when the service or the router that the check sent it to
// has no such command: "Command <command> not found".
std::string not_found_text(const Admission& admission);

// The command scopes that the fitting entries refer to, in entry order; entries without a
// scope reference contribute nothing.
std::vector<const ScopeRecord*> command_scopes(const Store& store,
                                               std::span<const ResolvedCommand> entries);

// The global scope record of a service, by its catalogue key ("fs", "opener"), or null when
// nothing granted the service a global scope.
const ScopeRecord* global_scope(const Store& store, std::string_view service);

} // namespace shell::acl
