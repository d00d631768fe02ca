// Which paths the file-system service may touch: the scopes of the call's permission entries,
// the service's global scope, and the files the user picked in the file dialog.
#pragma once

#include "app.h"

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The refusal text ("forbidden path: …"), or nothing when the path is admitted.
std::optional<std::string> check_fs_path(AppHandle& app, const Invoke& call, std::string_view path);

} // namespace shell
