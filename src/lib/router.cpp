#include "router.h"

#include "extract_text.h"

#include "shell/task_runtime.h"

#include <string_view>

namespace scribolt {

bool command_router(shell::Invoke call) {
    // Exact bytes only: no case folding, trimming or prefix match.
    if (std::string_view(call.command) != std::string_view("extract_text")) {
        return false;
    }
    // The task owns the call from here on and answers it itself; nobody waits for it, and
    // dropping the handle does not cancel it.
    (void)shell::spawn(
        [call = std::move(call)]() mutable { extract_text_command(std::move(call)); });
    return true;
}

} // namespace scribolt
