// The rules by which most of the permission catalogue is written: a compact table of names
// expanded by one rule each, so that only the exceptions need writing out in full.
#pragma once

#include "shell/acl.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace scribolt::catalogue {

using Names = std::span<const std::string_view>;

// "set_as_app_menu" gives "set-as-app-menu", the identifier suffix of its command pair.
std::string hyphenated(std::string_view command);

// An entry with no note, no scope, no byte list and no number.
shell::acl::PermissionEntry entry(std::string_view identifier,
                                  std::initializer_list<std::string_view> allowed,
                                  std::initializer_list<std::string_view> denied);
shell::acl::PermissionEntry entry(std::string_view identifier, Names allowed, Names denied);

// Stores the entry under its own identifier, replacing any earlier entry of that identifier.
void put(shell::acl::ServiceManifest& manifest, shell::acl::PermissionEntry permission);
void put(shell::acl::ServiceManifest& manifest, shell::acl::PermissionSet set);

// The command pair of every command: "allow-<hyphenated>" allows the command alone and
// "deny-<hyphenated>" denies it alone.
void add_command_pairs(shell::acl::ServiceManifest& manifest, Names commands);

// The set that the service grants when a capability names its default: identifier "default",
// the empty note, the members in the order given.
shell::acl::PermissionSet default_set(Names members);

// A manifest of command pairs only, with its default set.
shell::acl::ServiceManifest command_pair_manifest(Names commands, Names default_members);

} // namespace scribolt::catalogue
