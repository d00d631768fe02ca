/*
 * Flattens capabilities into lookup tables of allowed and denied commands plus numbered scope
 * records. One Resolver serves the whole run: grant compiles a capability's patterns, expand
 * follows each grant down to single permissions, and add writes what a permission yields into the
 * shared result. The tables and the scope counter carry over from one capability to the next, so
 * the order of capabilities fixes both entry order and scope numbers. The first error ends the run
 * and no partial result is returned.
 */
#include "acl_resolve.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace shell::acl {

namespace {

// The label patterns and execution contexts of one capability, compiled once and copied into
// every entry that the capability yields.
struct Target {
    std::vector<ExecutionContext> contexts;
    std::vector<Pattern> windows;
    std::vector<Pattern> webviews;
};

// Keeps the order of the sources and stops at the first one that does not compile, returning its
// error as text.
base::Result<std::vector<Pattern>, std::string>
compile_all(const std::vector<std::string>& sources) {
    std::vector<Pattern> patterns;
    patterns.reserve(sources.size());
    for (const std::string& source : sources) {
        auto pattern = Pattern::compile(source);
        if (!pattern) {
            return std::unexpected(to_string(pattern.error()));
        }
        patterns.push_back(std::move(*pattern));
    }
    return patterns;
}

base::Result<Target, std::string> compile_target(const Capability& capability) {
    Target target;
    target.windows = TRY(compile_all(capability.windows));
    target.webviews = TRY(compile_all(capability.webviews));
    std::vector<Pattern> remote = TRY(compile_all(capability.remote));
    // A capability that is local and lists two remote patterns gives three contexts, the local one
    // first. One that is neither local nor remote gives none, and add then writes no entries for
    // it.
    if (capability.local) {
        target.contexts.push_back(ExecutionContext{true, std::nullopt});
    }
    for (Pattern& url : remote) {
        target.contexts.push_back(ExecutionContext{false, std::move(url)});
    }
    return target;
}

void append(std::vector<ScopeEntry>& to, const std::vector<ScopeEntry>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Returns a reference to avoid a copy. The shared empty vector is static so that the reference
// stays valid after the return; otherwise it lives as long as the optional passed in.
const std::vector<ScopeEntry>& or_empty(const std::optional<std::vector<ScopeEntry>>& list) {
    static const std::vector<ScopeEntry> empty;
    return list ? *list : empty;
}

// Holds the state of one resolution. The catalogue is kept by reference and must outlive the
// resolver, and take moves the result out, so it has to be the last call.
class Resolver {
public:
    explicit Resolver(const Catalogue& catalogue) : catalogue_(catalogue) {}

    base::Result<void, std::string> grant(const Capability& capability) {
        Target target = TRY(compile_target(capability));
        for (const Grant& g : capability.grants) {
            TRY(expand(g.service, g.identifier,
                       [&](const std::string& service, const PermissionEntry& permission) {
                           add(target, g, service, permission);
                       }));
        }
        return {};
    }

    Resolved take() { return std::move(out_); }

private:
    using Visit = std::function<void(const std::string&, const PermissionEntry&)>;

    // Calls visit for every permission entry that the identifier stands for, sets expanded in
    // member order. The chain of sets being expanded is kept so that a set which contains
    // itself, directly or through others, is an error rather than endless recursion.
    base::Result<void, std::string> expand(const std::string& service,
                                           const std::string& identifier, const Visit& visit) {
        const auto manifest = catalogue_.find(service);
        if (manifest == catalogue_.end()) {
            return std::unexpected("unknown service manifest \"" + service + "\"");
        }
        const PermissionSet* set = nullptr;
        // The word "default" is looked up before the manifest's own names, so it refers to the
        // default set even if a permission or set has that name. After that a permission wins over
        // a set with the same identifier.
        if (identifier == "default") {
            if (!manifest->second.default_set) {
                return std::unexpected("service manifest \"" + service +
                                       "\" has no default permission set");
            }
            set = &*manifest->second.default_set;
        } else if (const auto entry = manifest->second.permissions.find(identifier);
                   entry != manifest->second.permissions.end()) {
            visit(service, entry->second);
            return {};
        } else if (const auto found = manifest->second.sets.find(identifier);
                   found != manifest->second.sets.end()) {
            set = &found->second;
        } else {
            return std::unexpected("unknown permission \"" + service + ":" + identifier + "\"");
        }

        // Only sets get this far, since a single permission has already been visited. The service
        // is part of the name, so the default sets of two services do not look like the same set.
        const std::string name = service + ":" + identifier;
        if (std::find(chain_.begin(), chain_.end(), name) != chain_.end()) {
            return std::unexpected("permission set \"" + name + "\" contains itself");
        }
        // If set "a" lists "b" and "b" lists "a", the chain holds both when "a" comes up again,
        // and the check above fails. A set reached twice through separate members is no error,
        // because it is popped in between; its permissions are then visited twice.
        chain_.push_back(name);
        for (const std::string& member : set->members) {
            // A member of another manifest is written "service:identifier"; identifiers hold
            // no colon, so the service key is everything before the last one.
            const auto colon = member.rfind(':');
            // A member "core:window:title" splits into service "core:window" and identifier
            // "title". A member without a colon stays in the manifest of the set that lists it.
            auto done = colon == std::string::npos
                            ? expand(service, member, visit)
                            : expand(member.substr(0, colon), member.substr(colon + 1), visit);
            if (!done) {
                chain_.pop_back();
                return done;
            }
        }
        chain_.pop_back();
        return {};
    }

    // Merges the permission's own scope entries with those of the grant, the permission's first,
    // and then files them by kind: global scope for a permission without commands, a numbered
    // record otherwise.
    void add(const Target& target, const Grant& g, const std::string& service,
             const PermissionEntry& permission) {
        ScopeRecord scope;
        append(scope.allow, or_empty(permission.scope_allowed));
        append(scope.allow, g.scope_allowed);
        append(scope.deny, or_empty(permission.scope_denied));
        append(scope.deny, g.scope_denied);

        if (permission.commands_allowed.empty() && permission.commands_denied.empty()) {
            // A permission that names no command widens its service's global scope; the
            // record exists from the first such grant on, even while it stays empty.
            ScopeRecord& global = out_.global_scope[service];
            append(global.allow, scope.allow);
            append(global.deny, scope.deny);
            return;
        }

        // The number stays unset when there are no scope entries, which tells an entry without a
        // scope from one with a record. One record serves all commands and contexts of this
        // permission under this grant.
        std::optional<std::uint64_t> scope_id;
        if (!scope.allow.empty() || !scope.deny.empty()) {
            scope_id = next_scope_++;
            out_.command_scope.insert_or_assign(*scope_id, std::move(scope));
        }
        const auto enter = [&](CommandTable& table, const std::string& command) {
            // With two contexts and three commands, each of the three keys gains two entries that
            // share the scope number. Entries from earlier grants stay in front, and the key is
            // created even when the target has no contexts.
            auto& entries = table[command_key(service, command)];
            for (const ExecutionContext& context : target.contexts) {
                entries.push_back(
                    ResolvedCommand{context, target.windows, target.webviews, scope_id});
            }
        };
        for (const std::string& command : permission.commands_allowed) {
            enter(out_.allowed, command);
        }
        for (const std::string& command : permission.commands_denied) {
            enter(out_.denied, command);
        }
    }

    const Catalogue& catalogue_;
    Resolved out_;
    // Counts on across grants and capabilities, so a number is not reused within one result.
    std::uint64_t next_scope_ = 1;
    // The sets now being expanded, outermost first, as "service:identifier".
    std::vector<std::string> chain_;
};

} // namespace

// Builds the key under which add files a command. A lookup has to use the same form to find the
// entries.
std::string command_key(std::string_view service, std::string_view command) {
    constexpr std::string_view core = "core:";
    if (service.starts_with(core)) {
        service.remove_prefix(core.size());
    }
    std::string key(service_prefix);
    key.append(service).append("|").append(command);
    return key;
}

// Using one resolver for all capabilities merges their entries under common command keys and keeps
// scope numbers distinct.
base::Result<Resolved, std::string> resolve(const Catalogue& catalogue,
                                            std::span<const Capability> capabilities) {
    Resolver resolver(catalogue);
    for (const Capability& capability : capabilities) {
        TRY(resolver.grant(capability));
    }
    return resolver.take();
}

} // namespace shell::acl
