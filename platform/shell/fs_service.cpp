// The file-system service: "read_file" answers with the whole content of a file that the
// service's scope admits, as raw bytes.
#include "app.h"
#include "fs_access.h"

#include <fstream>
#include <iterator>

namespace shell {
namespace {

void read_file(AppHandle& app, Invoke& call) {
    const auto* body = std::get_if<Json>(&call.body);
    const Json path =
        body && body->is_object() && body->contains("path") ? (*body)["path"] : Json();
    if (!path.is_string()) {
        call.reply.resolve(
            InvokeResponse::failure(Json("invalid args `path` for command `read_file`: command "
                                         "read_file missing required key path")));
        return;
    }
    const auto text = path.get<std::string>();
    const auto resolved = check_fs_path(app, call, text);
    if (!resolved) {
        call.reply.resolve(InvokeResponse::failure(Json(resolved.error())));
        return;
    }
    // Open what was checked, not the path as given, so a link swapped in between cannot
    // redirect the read.
    std::ifstream in(*resolved, std::ios::binary);
    if (!in) {
        call.reply.resolve(InvokeResponse::failure(Json("failed to open file at path: " + text)));
        return;
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        call.reply.resolve(InvokeResponse::failure(Json("failed to read file at path: " + text)));
        return;
    }
    call.reply.resolve(InvokeResponse::success(std::move(bytes)));
}

} // namespace

ServiceRegistration fs_service() {
    ServiceRegistration service;
    service.name = "fs";
    service.handler = [](AppHandle& app, std::string_view command, Invoke& call) {
        if (command == "read_file") {
            read_file(app, call);
            return true;
        }
        return false;
    };
    return service;
}

} // namespace shell
