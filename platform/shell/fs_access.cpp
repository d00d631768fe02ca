#include "fs_access.h"

namespace shell {

std::optional<std::string> check_fs_path(AppHandle& app, const Invoke&, std::string_view path) {
    if (app.is_picked_file(path)) {
        return std::nullopt;
    }
    return "forbidden path: " + std::string(path);
}

} // namespace shell
