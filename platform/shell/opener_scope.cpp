/*
 * Decides whether a URL may be opened by running scope entries through judge, whose third verdict
 * lets deny and allow lists treat an unreadable entry differently. admits_url goes through the
 * command records and then the global one, and a denial in one record overrides an allowance in
 * another.
 */
#include "opener_scope.h"

#include <algorithm>
#include <vector>

namespace shell {

namespace {

enum class Verdict { matches, misses, unreadable };

Verdict judge(const acl::ScopeEntry& entry, std::string_view url) {
    if (!entry.is_object()) {
        return Verdict::unreadable;
    }
    const auto found = entry.find("url");
    if (found == entry.end() || !found->is_string()) {
        return Verdict::unreadable;
    }
    const auto pattern = acl::Pattern::compile(found->get_ref<const std::string&>());
    if (!pattern) {
        return Verdict::unreadable;
    }
    return pattern->matches(url) ? Verdict::matches : Verdict::misses;
}

} // namespace

base::Result<void, std::string> admits_url(std::span<const acl::ScopeRecord* const> command_scopes,
                                           const acl::ScopeRecord* global, std::string_view url) {
    std::vector<const acl::ScopeRecord*> records(command_scopes.begin(), command_scopes.end());
    records.push_back(global);
    bool allowed = false;
    for (const acl::ScopeRecord* record : records) {
        if (record == nullptr) {
            continue;
        }
        // A denial that cannot be read refuses everything rather than nothing.
        const bool denied =
            std::any_of(record->deny.begin(), record->deny.end(),
                        [&](const auto& e) { return judge(e, url) != Verdict::misses; });
        if (denied) {
            return std::unexpected("Not allowed to open url " + std::string(url));
        }
        // An unreadable allow entry grants nothing. The loop goes on after a match because a later
        // record may still deny: allowed by the first and denied by the second means refused.
        allowed = allowed ||
                  std::any_of(record->allow.begin(), record->allow.end(),
                              [&](const auto& e) { return judge(e, url) == Verdict::matches; });
    }
    // With no records, or with empty lists alone, the URL is refused.
    if (!allowed) {
        return std::unexpected("Not allowed to open url " + std::string(url));
    }
    return {};
}

} // namespace shell
