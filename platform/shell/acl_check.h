// The check of each page call against the resolved permissions, and the scopes that the
// entries which let a call through refer to.
#pragma once

#include "acl_catalogue.h"
#include "acl_resolve.h"

#include "base/result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::acl {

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
