#include "fs_scope.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

namespace shell {

namespace {

// A scope entry of the file-system service is a path pattern, written as a text or as an
// object {"path": pattern}.
const std::string* path_pattern(const acl::ScopeEntry& entry) {
    if (entry.is_string()) {
        return entry.get_ptr<const std::string*>();
    }
    if (entry.is_object()) {
        const auto found = entry.find("path");
        if (found != entry.end() && found->is_string()) {
            return found->get_ptr<const std::string*>();
        }
    }
    return nullptr;
}

enum class Verdict { matches, misses, unreadable };

// Base-directory variables ("$APPDATA/**") are not resolved by this scope, so an entry that
// uses one is as unreadable as one that is no pattern at all.
Verdict judge(const acl::ScopeEntry& entry, std::string_view resolved) {
    const std::string* text = path_pattern(entry);
    if (text == nullptr || text->starts_with('$')) {
        return Verdict::unreadable;
    }
    const auto pattern = acl::Pattern::compile(*text);
    if (!pattern) {
        return Verdict::unreadable;
    }
    return pattern->matches_path(resolved) ? Verdict::matches : Verdict::misses;
}

bool allowed_by(const acl::ScopeRecord& record, std::string_view resolved) {
    return std::any_of(record.allow.begin(), record.allow.end(), [&](const acl::ScopeEntry& e) {
        return judge(e, resolved) == Verdict::matches;
    });
}

// A denial that cannot be read refuses everything: reading it as "denies nothing" would let
// through exactly what it was meant to keep out.
bool denied_by(const acl::ScopeRecord& record, std::string_view resolved) {
    return std::any_of(record.deny.begin(), record.deny.end(), [&](const acl::ScopeEntry& e) {
        return judge(e, resolved) != Verdict::misses;
    });
}

} // namespace

std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& path) {
    // The system reads a path only up to its first NUL byte, so a path holding one would be
    // checked as one text and opened as another.
    if (path.empty() || path.native().find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return std::nullopt;
    }
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error || resolved.empty()) {
        return std::nullopt;
    }
    return resolved;
}

std::shared_ptr<const FsScope::State> FsScope::snapshot() const {
    std::lock_guard lock(state_mutex_);
    return state_;
}

template <class Change> void FsScope::update(Change&& change) {
    std::lock_guard writing(writer_);
    auto next = std::make_shared<State>(*snapshot());
    change(*next);
    std::shared_ptr<const State> published = std::move(next);
    {
        std::lock_guard lock(state_mutex_);
        state_.swap(published);
    }
    // The old state is released here, outside the pointer's lock, or later by the last
    // reader that still holds it.
}

bool FsScope::allow_file(const std::filesystem::path& path) {
    const auto resolved = resolve_path(path);
    if (!resolved) {
        return false;
    }
    // A path that names nothing yet is still recorded by name, but no opened file can match it
    // by identity, so nothing can be read through it.
    std::optional<FileIdentity> identity;
    struct stat info {};
    if (::stat(resolved->c_str(), &info) == 0) {
        identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                static_cast<std::uint64_t>(info.st_ino)};
    }
    update([&](State& state) {
        state.files.insert(resolved->string());
        if (identity) {
            state.identities.insert(*identity);
        }
    });
    return true;
}

base::Result<void, acl::PatternError> FsScope::allow_pattern(std::string_view pattern) {
    auto compiled = TRY(acl::Pattern::compile(pattern));
    update([&](State& state) { state.allowed.push_back(std::move(compiled)); });
    return {};
}

base::Result<void, acl::PatternError> FsScope::deny_pattern(std::string_view pattern) {
    auto compiled = TRY(acl::Pattern::compile(pattern));
    update([&](State& state) { state.denied.push_back(std::move(compiled)); });
    return {};
}

namespace {

bool any_pattern_matches(const std::vector<acl::Pattern>& patterns, std::string_view path) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const acl::Pattern& p) { return p.matches_path(path); });
}

} // namespace

bool FsScope::allows(std::string_view resolved_path) const {
    const auto state = snapshot();
    return state->files.contains(resolved_path) ||
           any_pattern_matches(state->allowed, resolved_path);
}

bool FsScope::pattern_allows(std::string_view resolved_path) const {
    return any_pattern_matches(snapshot()->allowed, resolved_path);
}

bool FsScope::denies(std::string_view resolved_path) const {
    return any_pattern_matches(snapshot()->denied, resolved_path);
}

bool FsScope::picked(const FileIdentity& file) const {
    return snapshot()->identities.contains(file);
}

namespace {

std::vector<const acl::ScopeRecord*> records_of(std::span<const acl::ScopeRecord* const> command,
                                                const acl::ScopeRecord* global) {
    std::vector<const acl::ScopeRecord*> records;
    for (const auto* record : command) {
        if (record != nullptr) {
            records.push_back(record);
        }
    }
    if (global != nullptr) {
        records.push_back(global);
    }
    return records;
}

bool any_denies(const FsScope& scope, std::span<const acl::ScopeRecord* const> records,
                std::string_view path) {
    return scope.denies(path) || std::any_of(records.begin(), records.end(),
                                             [&](const auto* r) { return denied_by(*r, path); });
}

bool any_record_allows(std::span<const acl::ScopeRecord* const> records, std::string_view path) {
    return std::any_of(records.begin(), records.end(),
                       [&](const auto* r) { return allowed_by(*r, path); });
}

} // namespace

base::Result<std::filesystem::path, std::string>
admits(const FsScope& scope, std::span<const acl::ScopeRecord* const> command_scopes,
       const acl::ScopeRecord* global, std::string_view path) {
    const auto refused = [&] { return std::unexpected("forbidden path: " + std::string(path)); };
    const auto resolved = resolve_path(std::filesystem::path(path));
    if (!resolved) {
        return refused();
    }
    const std::string text = resolved->string();
    const auto records = records_of(command_scopes, global);
    if (any_denies(scope, records, text)) {
        return refused();
    }
    if (!scope.allows(text) && !any_record_allows(records, text)) {
        return refused();
    }
    return *resolved;
}

bool admits_opened(const FsScope& scope, std::span<const acl::ScopeRecord* const> command_scopes,
                   const acl::ScopeRecord* global, const OpenedFile& file) {
    const auto records = records_of(command_scopes, global);
    // Without its own path no denial could be checked against the file, so it is refused.
    if (file.path.empty()) {
        return false;
    }
    if (any_denies(scope, records, file.path)) {
        return false;
    }
    return scope.picked(file.identity) || scope.pattern_allows(file.path) ||
           any_record_allows(records, file.path);
}

} // namespace shell
