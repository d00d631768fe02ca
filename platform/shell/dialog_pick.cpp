#include "dialog_pick.h"

#include "utf/utf.h"

#include <algorithm>

namespace shell {

InvokeResponse picked_files_reply(const std::vector<std::string>& paths, bool multiple,
                                  FsScope& scope) {
    const auto unrepresentable = std::find_if(
        paths.begin(), paths.end(), [](const auto& path) { return utf::valid_utf8(path) != path; });
    if (unrepresentable != paths.end()) {
        return InvokeResponse::failure(
            Json("the picked file's name is not valid UTF-8, so it cannot be given as a path: " +
                 utf::valid_utf8(*unrepresentable)));
    }
    Json picked = Json::array();
    for (const auto& path : paths) {
        scope.allow_file(path);
        picked.push_back(path);
    }
    if (multiple) {
        return InvokeResponse::success(std::move(picked));
    }
    return InvokeResponse::success(paths.empty() ? Json(nullptr) : picked.front());
}

} // namespace shell
