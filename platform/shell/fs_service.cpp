// The file-system service: "read_file" answers with the whole content of a file that the
// service's scope admits, as raw bytes.
#include "app.h"
#include "args.h"
#include "fs_access.h"

#include <fstream>
#include <iterator>

namespace shell {
namespace {

void read_file(AppHandle& app, Invoke& call) {
    const auto path = read_string_argument(call.body, "read_file", "path");
    if (!path) {
        call.reply.resolve(InvokeResponse::failure(Json(path.error())));
        return;
    }
    const std::string& text = *path;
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
    return make_service("fs", "", {{"read_file", read_file}});
}

} // namespace shell
