#include "router.h"

#include "extract_text.h"

#include "shell/task_runtime.h"

#include <string>
#include <string_view>

namespace scribolt {

bool command_router(shell::Invoke call) {
    // Exact bytes only: no case folding, trimming or prefix match.
    if (std::string_view(call.command) != std::string_view("extract_text")) {
        return false;
    }
    // The task owns the call from here on and answers it itself; nobody waits for it, and
    // dropping the handle does not cancel it. The router keeps its own copy of the reply
    // channel, to answer the call when the task cannot start: the call is then rejected with
    // the reason, and the page's promise does not wait for ever.
    const shell::ReplyChannel reply = call.reply;
    auto started = shell::try_spawn(
        [call = std::move(call)]() mutable { extract_text_command(std::move(call)); });
    if (!started) {
        reply.resolve(shell::InvokeResponse::failure(
            shell::Json("the command extract_text could not start: " +
                        std::string(shell::to_string(started.error())))));
    }
    return true;
}

} // namespace scribolt
