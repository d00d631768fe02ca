#include "fs_scope.h"

#include <algorithm>
#include <mutex>
#include <system_error>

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

bool FsScope::allow_file(const std::filesystem::path& path) {
    const auto resolved = resolve_path(path);
    if (!resolved) {
        return false;
    }
    std::unique_lock lock(mutex_);
    files_.insert(resolved->string());
    return true;
}

std::expected<void, acl::PatternError> FsScope::allow_pattern(std::string_view pattern) {
    auto compiled = acl::Pattern::compile(pattern);
    if (!compiled) {
        return std::unexpected(compiled.error());
    }
    std::unique_lock lock(mutex_);
    allowed_.push_back(std::move(*compiled));
    return {};
}

std::expected<void, acl::PatternError> FsScope::deny_pattern(std::string_view pattern) {
    auto compiled = acl::Pattern::compile(pattern);
    if (!compiled) {
        return std::unexpected(compiled.error());
    }
    std::unique_lock lock(mutex_);
    denied_.push_back(std::move(*compiled));
    return {};
}

bool FsScope::allows(std::string_view resolved_path) const {
    std::shared_lock lock(mutex_);
    return files_.contains(resolved_path) ||
           std::any_of(allowed_.begin(), allowed_.end(),
                       [&](const acl::Pattern& p) { return p.matches_path(resolved_path); });
}

bool FsScope::denies(std::string_view resolved_path) const {
    std::shared_lock lock(mutex_);
    return std::any_of(denied_.begin(), denied_.end(),
                       [&](const acl::Pattern& p) { return p.matches_path(resolved_path); });
}

std::expected<std::filesystem::path, std::string>
admits(const FsScope& scope, std::span<const acl::ScopeRecord* const> command_scopes,
       const acl::ScopeRecord* global, std::string_view path) {
    const auto refused = [&] { return std::unexpected("forbidden path: " + std::string(path)); };
    const auto resolved = resolve_path(std::filesystem::path(path));
    if (!resolved) {
        return refused();
    }
    const std::string text = resolved->string();

    std::vector<const acl::ScopeRecord*> records(command_scopes.begin(), command_scopes.end());
    if (global != nullptr) {
        records.push_back(global);
    }
    const bool denied =
        scope.denies(text) || std::any_of(records.begin(), records.end(), [&](const auto* r) {
            return r != nullptr && denied_by(*r, text);
        });
    if (denied) {
        return refused();
    }
    const bool allowed =
        scope.allows(text) || std::any_of(records.begin(), records.end(), [&](const auto* r) {
            return r != nullptr && allowed_by(*r, text);
        });
    if (!allowed) {
        return refused();
    }
    return *resolved;
}

} // namespace shell
