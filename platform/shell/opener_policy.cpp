/*
 * Joins a call's command scopes with the opener's global scope and hands both to admits_url.
 */
#include "opener_policy.h"

#include "opener_scope.h"

namespace shell {

std::optional<std::string> check_opener_url(const acl::Store& store, const Invoke& call,
                                            std::string_view url) {
    const std::vector<acl::ResolvedCommand> none;
    // A call without access entries is judged with an empty list of them.
    const auto scopes = acl::command_scopes(store, call.acl ? *call.acl : none);
    auto admitted = admits_url(scopes, acl::global_scope(store, "opener"), url);
    if (!admitted) {
        return admitted.error();
    }
    return std::nullopt;
}

} // namespace shell
