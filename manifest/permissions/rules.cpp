/*
 * Turns compact lists of command names into the permission entries and sets of a service manifest.
 * Entries are built first and then stored through put, which files each under its own identifier.
 * A caller that needs an exception to a command pair therefore has to put it after the pairs, or
 * the pair would replace it.
 */
#include "rules.h"

#include <algorithm>

namespace scribolt::catalogue {

using shell::acl::PermissionEntry;
using shell::acl::PermissionSet;
using shell::acl::ServiceManifest;

std::string hyphenated(std::string_view command) {
    std::string suffix(command);
    std::replace(suffix.begin(), suffix.end(), '_', '-');
    return suffix;
}

PermissionEntry entry(std::string_view identifier, Names allowed, Names denied) {
    PermissionEntry permission;
    permission.identifier = std::string(identifier);
    // The names are copied into strings, so the entry does not depend on the caller's table. The
    // scope lists stay absent, which differs from empty.
    permission.commands_allowed.assign(allowed.begin(), allowed.end());
    permission.commands_denied.assign(denied.begin(), denied.end());
    return permission;
}

PermissionEntry entry(std::string_view identifier, std::initializer_list<std::string_view> allowed,
                      std::initializer_list<std::string_view> denied) {
    return entry(identifier, Names(allowed.begin(), allowed.size()),
                 Names(denied.begin(), denied.size()));
}

void put(ServiceManifest& manifest, PermissionEntry permission) {
    // The key is a separate copy because the stored entry keeps its identifier too.
    std::string key = permission.identifier;
    manifest.permissions.insert_or_assign(std::move(key), std::move(permission));
}

void put(ServiceManifest& manifest, PermissionSet set) {
    std::string key = set.identifier;
    manifest.sets.insert_or_assign(std::move(key), std::move(set));
}

void add_command_pairs(ServiceManifest& manifest, Names commands) {
    for (const std::string_view command : commands) {
        const std::string suffix = hyphenated(command);
        // Only the identifier is hyphenated: "read_dir" gives "allow-read-dir", which still allows
        // "read_dir".
        put(manifest, entry("allow-" + suffix, {command}, {}));
        put(manifest, entry("deny-" + suffix, {}, {command}));
    }
}

PermissionSet default_set(Names members) {
    return PermissionSet{"default", "", std::vector<std::string>(members.begin(), members.end())};
}

ServiceManifest command_pair_manifest(Names commands, Names default_members) {
    ServiceManifest manifest;
    // Members are not looked up here, so they may name entries put in later.
    manifest.default_set = default_set(default_members);
    add_command_pairs(manifest, commands);
    return manifest;
}

} // namespace scribolt::catalogue
