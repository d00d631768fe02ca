// The file-system service: "read_file" answers with the whole content of a regular file that
// the service's scope admits, as raw bytes.
#include "app.h"
#include "args.h"
#include "fs_access.h"
#include "task_runtime.h"

namespace shell {
namespace {

// The read runs as a task on the workers: a large file or a slow disk must not hold up the
// main thread, which answers every other call and draws the window meanwhile.
void read_file(AppHandle& app, Invoke& call) {
    auto path = read_string_argument(call.body, "read_file", "path");
    if (!path) {
        call.reply.resolve(InvokeResponse::failure(Json(path.error())));
        return;
    }
    const ReplyChannel reply = call.reply;
    auto started = try_spawn([&app, call = std::move(call), path = std::move(*path)] {
        auto bytes = read_scoped_file(app, call, path);
        call.reply.resolve(bytes ? InvokeResponse::success(std::move(*bytes))
                                 : InvokeResponse::failure(Json(std::move(bytes.error()))));
    });
    if (!started) {
        reply.resolve(InvokeResponse::failure(
            Json(std::string("failed to read file: ").append(to_string(started.error())))));
    }
}

} // namespace

ServiceRegistration fs_service() {
    return make_service("fs", "", {{"read_file", read_file}});
}

} // namespace shell
