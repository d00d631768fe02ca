// Which paths the file-system service may touch.
//
// Three sources decide: the runtime scope below, which the dialog service widens with every
// file the user picks; the command scopes of the entries that let the call through; and the
// global scope record of the "fs" service. A path is admitted when some source allows it and
// none denies it. Every decision is made on the resolved path (symbolic links and ".."
// followed), so a link or a ".." cannot lead a call outside what the scopes allow.
#pragma once

#include "acl.h"
#include "acl_pattern.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Safe to use from any thread: the dialog service writes on the main thread while file-system
// commands read on the workers.
class FsScope {
public:
    // Allows exactly this file, by its resolved path. False when the path cannot be resolved
    // (nothing is added then).
    bool allow_file(const std::filesystem::path& path);
    // Allows, or denies, every resolved path that the pattern matches ("/data/**").
    std::expected<void, acl::PatternError> allow_pattern(std::string_view pattern);
    std::expected<void, acl::PatternError> deny_pattern(std::string_view pattern);

    bool allows(std::string_view resolved_path) const;
    bool denies(std::string_view resolved_path) const;

private:
    mutable std::shared_mutex mutex_;
    std::set<std::string, std::less<>> files_;
    std::vector<acl::Pattern> allowed_;
    std::vector<acl::Pattern> denied_;
};

// The path with every symbolic link and ".." resolved, made absolute against the working
// directory; the part that does not exist yet is normalised as written. Nothing when the path
// is empty, holds a NUL byte or cannot be resolved.
std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& path);

// Decides one path of one call. On success, the resolved path, which the service should open
// instead of the path as given so that what it opens is what was checked; on refusal the
// call's error text, "forbidden path: " followed by the path as given.
std::expected<std::filesystem::path, std::string>
admits(const FsScope& scope, std::span<const acl::ScopeRecord* const> command_scopes,
       const acl::ScopeRecord* global, std::string_view path);

} // namespace shell
