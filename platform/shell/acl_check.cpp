/*
 * Decides whether a page's call may run, and finds the scopes that go with it. check looks the
 * full command name up in the resolved permissions, then returns an admission carrying the entries
 * that fit the call, or a refusal text. Those entries can be handed to command_scopes, while
 * global_scope goes by the service name alone. The scope pointers refer into the store, which must
 * outlive them.
 */
#include "acl_check.h"

#include <algorithm>
#include <utility>

namespace shell::acl {

namespace {

bool any_matches(const std::vector<Pattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const Pattern& p) { return p.matches(label); });
}

// The origin must fit first: a local call needs a local entry, and any other call a non-local
// entry whose URL pattern is present and matches. After that one matching label is enough, webview
// or window; an entry with both lists empty fits nothing.
bool fits(const ResolvedCommand& entry, const CallSite& call) {
    const bool context = call.origin.local ? entry.context.local
                                           : !entry.context.local && entry.context.url &&
                                                 entry.context.url->matches(call.origin.url);
    return context && (any_matches(entry.webviews, call.webview_label) ||
                       any_matches(entry.windows, call.window_label));
}

// The entries that fit the call, or nothing when the name is denied or none fits.
std::optional<std::vector<ResolvedCommand>> lookup(const Resolved& resolved, const CallSite& call) {
    const std::string name(call.command);
    // Denial goes by name alone and is tested first, so it outweighs every allowing entry,
    // whatever the origin or window.
    if (resolved.denied.contains(name)) {
        return std::nullopt;
    }
    const auto found = resolved.allowed.find(name);
    if (found == resolved.allowed.end()) {
        return std::nullopt;
    }
    std::vector<ResolvedCommand> fitting;
    for (const ResolvedCommand& entry : found->second) {
        if (fits(entry, call)) {
            fitting.push_back(entry);
        }
    }
    // Keeps a present result from ever being empty, so check can take its presence as a grant.
    if (fitting.empty()) {
        return std::nullopt;
    }
    return fitting;
}

} // namespace

base::Result<Admission, std::string> check(const Store& store, const CallSite& call) {
    const std::string_view name = call.command;
    auto result = lookup(store.resolved, call);

    if (!name.starts_with(service_prefix)) {
        // The program's own commands from its own pages need no grant unless the application
        // asked for them to be checked too.
        if ((call.origin.local && !store.resolved.app_command_check) || result) {
            return Admission{CommandKind::application,
                             {},
                             std::string(name),
                             result ? std::move(*result) : std::vector<ResolvedCommand>{}};
        }
        return std::unexpected("Command " + std::string(name) + " not allowed by ACL");
    }

    // The channel fetch command goes on without a grant; its admission then carries no entries.
    if (!result && name != channel_fetch_command) {
        return std::unexpected("Command " + std::string(name) + " not allowed by ACL");
    }

    // "plugin:fs|read_file": the service is the piece up to the first bar, the command the
    // piece after it, up to a further bar if there is one.
    std::string_view rest = name.substr(service_prefix.size());
    // Without a bar the service is the whole rest and the command stays empty. "fs|read_file|x"
    // gives "fs" and "read_file".
    const auto bar = rest.find('|');
    std::string_view service = rest.substr(0, bar);
    std::string_view command;
    if (bar != std::string_view::npos) {
        command = rest.substr(bar + 1);
        command = command.substr(0, command.find('|'));
    }
    return Admission{CommandKind::service, std::string(service), std::string(command),
                     result ? std::move(*result) : std::vector<ResolvedCommand>{}};
}

std::string not_found_text(const Admission& admission) {
    // For a service call this is the command without its service, as in "Command read_file not
    // found".
    return "Command " + admission.command + " not found";
}

std::vector<const ScopeRecord*> command_scopes(const Store& store,
                                               std::span<const ResolvedCommand> entries) {
    std::vector<const ScopeRecord*> scopes;
    for (const ResolvedCommand& entry : entries) {
        if (!entry.scope_id) {
            continue;
        }
        const auto found = store.resolved.command_scope.find(*entry.scope_id);
        // An id with no record is skipped, so the result can be shorter than the entries.
        if (found != store.resolved.command_scope.end()) {
            scopes.push_back(&found->second);
        }
    }
    return scopes;
}

const ScopeRecord* global_scope(const Store& store, std::string_view service) {
    const auto found = store.resolved.global_scope.find(std::string(service));
    // Null means that the service has no global scope record.
    return found == store.resolved.global_scope.end() ? nullptr : &found->second;
}

} // namespace shell::acl
