// Which paths the file-system service may touch.
//
// Three sources decide: the runtime scope below, which the dialog service widens with every
// file the user picks; the command scopes of the entries that let the call through; and the
// global scope record of the "fs" service. A path is admitted when some source allows it and
// none denies it. Every decision is made on the resolved path (symbolic links and ".."
// followed), so a link or a ".." cannot lead a call outside what the scopes allow.
//
// A name can be swapped between the check and the open, so a service that reads a file decides
// a second time on the file it opened (admits_opened): a picked file by the device and inode it
// had when it was picked, any other file by the path the system gives for the open file.
#pragma once

#include "acl.h"
#include "acl_pattern.h"

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Which file a path or an open descriptor leads to.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// A file the service has open: its identity and the absolute path the system knows it by
// (empty when the system cannot say, and then the file is refused).
struct OpenedFile {
    FileIdentity identity;
    std::string path;
};

// Safe to use from any thread: the dialog service writes on the main thread while file-system
// commands read on the workers. Readers take a snapshot of the scope and match against it with
// no lock held, so a pick never waits for checks in progress, nor a check for a pick.
class FsScope {
public:
    // Allows exactly this file, by its resolved path, and records which file it is now. False
    // when the path cannot be resolved (nothing is added then).
    bool allow_file(const std::filesystem::path& path);
    // Allows, or denies, every resolved path that the pattern matches ("/data/**").
    base::Result<void, acl::PatternError> allow_pattern(std::string_view pattern);
    base::Result<void, acl::PatternError> deny_pattern(std::string_view pattern);

    bool allows(std::string_view resolved_path) const;
    bool denies(std::string_view resolved_path) const;
    // True when the file is one that allow_file recorded.
    bool picked(const FileIdentity& file) const;
    // True when a pattern of this scope allows the path; picked files are not looked at.
    bool pattern_allows(std::string_view resolved_path) const;

private:
    struct State {
        std::set<std::string, std::less<>> files;
        std::set<FileIdentity> identities;
        std::vector<acl::Pattern> allowed;
        std::vector<acl::Pattern> denied;
    };

    std::shared_ptr<const State> snapshot() const;
    // Applies one change to a copy of the state and publishes the copy.
    template <class Change> void update(Change&& change);

    std::mutex writer_;              // one writer at a time, so no change is lost
    mutable std::mutex state_mutex_; // held only to copy or swap the pointer
    std::shared_ptr<const State> state_ = std::make_shared<const State>();
};

// The path with every symbolic link and ".." resolved, made absolute against the working
// directory; the part that does not exist yet is normalised as written. Nothing when the path
// is empty, holds a NUL byte or cannot be resolved.
std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& path);

// Decides one path of one call. On success, the resolved path, which the service should open
// instead of the path as given; on refusal the call's error text, "forbidden path: " followed
// by the path as given.
base::Result<std::filesystem::path, std::string>
admits(const FsScope& scope, std::span<const acl::ScopeRecord* const> command_scopes,
       const acl::ScopeRecord* global, std::string_view path);

// Decides a file that the service has already opened: refused when any source denies its own
// path; admitted when it is a picked file (same device and inode) or when a pattern of some
// source allows its own path. A name in the scope's list of picked files admits nothing here:
// the name may have been pointed at another file since it was picked.
bool admits_opened(const FsScope& scope, std::span<const acl::ScopeRecord* const> command_scopes,
                   const acl::ScopeRecord* global, const OpenedFile& file);

} // namespace shell
