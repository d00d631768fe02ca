#include "fs_access.h"

#include "fs_scope.h"

namespace shell {

std::expected<std::filesystem::path, std::string> check_fs_path(AppHandle& app, const Invoke& call,
                                                                std::string_view path) {
    const auto& store = app.context().acl;
    const std::vector<acl::ResolvedCommand> none;
    const auto scopes = acl::command_scopes(store, call.acl ? *call.acl : none);
    return admits(app.fs_scope(), scopes, acl::global_scope(store, "fs"), path);
}

} // namespace shell
