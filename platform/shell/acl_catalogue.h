// The permission catalogue: what every service could grant, as its manifest describes it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shell::acl {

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

} // namespace shell::acl
