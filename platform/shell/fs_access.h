// Which paths the file-system service may touch: the scopes of the call's permission entries,
// the service's global scope, and the files the user picked in the file dialog.
#pragma once

#include "app.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

// The resolved path to open, or the refusal text ("forbidden path: " and the path as given).
std::expected<std::filesystem::path, std::string> check_fs_path(AppHandle& app, const Invoke& call,
                                                                std::string_view path);

} // namespace shell
