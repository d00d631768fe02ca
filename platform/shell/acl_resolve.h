// What an application grants, and its resolution over the catalogue: one capability becomes
// the resolved permissions, the command entries and scope records that the check reads.
#pragma once

#include "acl_catalogue.h"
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

// What every service command's key starts with.
inline constexpr std::string_view service_prefix = "plugin:";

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

} // namespace shell::acl
